// kavril's factorization beside the system's factor command, in one run, on
// the numbers that matter: the largest prime below 10^19, a product of two
// primes near its square root, and 1,000 random 19-digit numbers. Then the
// divisor list of 9200527969062830400 (161,280 divisors): generated and
// sorted. And what the literal trial division would take for the prime.
//
// factor's time is the time of one process over all copies of the input,
// less the time of the same process on an empty input (its start).
//
// Prints figures only; it never passes or fails on time.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kavril/numbers/divisors.h"
#include "kavril/numbers/prime_factors.h"
#include "tests/kavril/literal_trial_division.h"

namespace {

using u64 = std::uint64_t;

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The tool checks for a key at every step; so does the benchmark.
volatile bool key_pressed = false;
bool key_check(u64, void*) { return !key_pressed; }

std::string joined(const prime_factorization& f) {
    std::string s;
    for (int i = 0; i < f.count; ++i)
        for (int e = 0; e < f.exponents[i]; ++e) s += " " + std::to_string(f.primes[i]);
    return s;
}

// Seconds for our factorization of all numbers (best of `rounds`), and the
// answers in factor's format.
double ours(const std::vector<u64>& numbers, int rounds, std::string& answers) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        std::string out;
        const double start = now();
        for (const u64 n : numbers) {
            prime_factorization f{};
            factor(n, f, key_check, nullptr);
            if (r == 0) out += std::to_string(n) + ":" + joined(f) + "\n";
        }
        best = std::min(best, now() - start);
        if (r == 0) answers = out;
    }
    return best;
}

// Seconds of one `factor` process reading `input` (best of `rounds`), and its output.
double system_factor(const std::string& input, int rounds, std::string& output) {
    char path[] = "/tmp/factorize_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
    close(fd);
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return -1;
        const double start = now();
        const pid_t child = fork();
        if (child == 0) {
            std::freopen(path, "r", stdin);
            dup2(pipe_fds[1], 1);
            close(pipe_fds[0]);
            execlp("factor", "factor", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_fds[1]);
        std::string out;
        char buffer[65536];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const double seconds = now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            unlink(path);
            return -1;
        }
        best = std::min(best, seconds);
        if (r == 0) output = out;
    }
    unlink(path);
    return best;
}

void compare(const char* name, const std::vector<u64>& numbers, double factor_start) {
    std::string input;
    for (const u64 n : numbers) input += std::to_string(n) + "\n";
    std::string our_answers, their_answers;
    const double our_seconds = ours(numbers, 5, our_answers);
    const double their_seconds = system_factor(input, 5, their_answers);
    const double per = 1e6 / static_cast<double>(numbers.size());
    if (their_seconds < 0) {
        std::printf("%-34s ours %10.2f us   factor: not available\n", name, our_seconds * per);
        return;
    }
    const double their_work = std::max(their_seconds - factor_start, 0.0);
    std::printf("%-34s ours %10.2f us   factor %10.2f us   (%s answers)\n", name, our_seconds * per,
                their_work * per, our_answers == their_answers ? "same" : "DIFFERENT");
}

}  // namespace

int main(int argc, char** argv) {
    const int copies = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (copies < 1) {
        std::fprintf(stderr, "usage: %s [COPIES]  (how many times each named number is factored; 1000)\n", argv[0]);
        return 2;
    }
    std::string empty_output;
    const double factor_start = system_factor("", 9, empty_output);
    std::printf("Per number, best of 5 runs; factor's process start (%.2f ms) taken off.\n\n",
                factor_start < 0 ? 0.0 : factor_start * 1e3);

    compare("prime 9999999999999999961", std::vector<u64>(static_cast<std::size_t>(copies), 9999999999999999961u),
            factor_start);
    compare("3162277633 x 3162277669", std::vector<u64>(static_cast<std::size_t>(copies), 3162277633ull * 3162277669ull),
            factor_start);
    std::mt19937_64 random(19);
    std::vector<u64> random_numbers;
    while (random_numbers.size() < 1000) {
        const u64 n = random() % 10000000000000000000u;
        if (n >= 1000000000000000000u) random_numbers.push_back(n);
    }
    compare("1,000 random 19-digit numbers", random_numbers, factor_start);

    // The divisor list of the number with the most divisors below 10^19.
    prime_factorization f{};
    factor(9200527969062830400u, f);
    const std::int32_t ndiv = divisor_count(f);
    std::vector<u64> list(static_cast<std::size_t>(ndiv));
    double generate = 1e9, sort = 1e9;
    for (int r = 0; r < 5; ++r) {
        const double t0 = now();
        generate_divisors(f, list.data());
        const double t1 = now();
        sort_divisors(list.data(), ndiv);
        const double t2 = now();
        generate = std::min(generate, t1 - t0);
        sort = std::min(sort, t2 - t1);
    }
    std::printf("\n%d divisors of 9200527969062830400: generated in %.2f ms, sorted in %.2f ms (%.2f ms)\n", ndiv,
                generate * 1e3, sort * 1e3, (generate + sort) * 1e3);

    // The literal method on a smaller prime, and what that gives for 9999999999999999961.
    const u64 small_prime = 999999999989u;  // 12 digits: about 500,000 trial divisions
    const double t0 = now();
    const auto literal = reference::literal_trial_division(static_cast<long double>(small_prime));
    const double seconds = now() - t0;
    const double divisions = std::sqrt(static_cast<double>(small_prime)) / 2;
    const double big_divisions = std::sqrt(9999999999999999961.0) / 2;
    std::printf("literal trial division: %.1f ns a division (%s), so %.0f s for 9999999999999999961 "
                "without its key checks\n",
                seconds / divisions * 1e9, literal.prime ? "prime" : "not prime", seconds / divisions * big_divisions);
    return 0;
}
