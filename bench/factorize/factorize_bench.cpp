// kavril's factorization beside coreutils' factor and PARI/GP's gp, in one
// run, on sets generated from a fixed seed:
//   - 10,000 products of two 31-bit primes,
//   - 10,000 products of two primes in [2^31, 2^32),
//   - 1,000 products of two 32-bit primes near 2^32,
//   - 10,000 products of a 40-bit and a 24-bit prime,
//   - 100,000 random numbers below 2^63,
//   - 1,000 primes near 2^63,
// and the divisor list of 9200527969062830400 (161,280 divisors).
//
// Ours runs in-process (each set once untimed, to warm the caches that the
// other tools took), with a key check at every report as in the tool;
// factor and gp each get a whole set in one process, and the time of the
// same process on an empty set (its start) is taken off. Each set runs
// --rounds times, the tools interleaved; the figures are the medians per
// number, with the spread (lowest to highest) over the rounds, and a set
// with a goal says after the table whether its median met it.
//
// Every answer is checked: our primes multiply back to the number, ascend
// and are prime; every factorization is identical to factor's and gp's;
// the divisor list is complete, ascending and equal to a plain sort, with
// gp's count and sum of divisors; the literal trial division's verdict on
// its prime. A wrong answer, or a missing factor or gp, makes the exit
// status 1 (with --quick a missing tool is only named). Times never do.
//   --quick    small sets, one round (a second or two)
//   --corrupt  spoils one of our answers, to show that the checks fire
//   --rounds N rounds per set (default 3)
//   --seed N   another seed for the sets (to hold a tuning against numbers
//              it never saw)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "kavril/numbers/divisors.h"
#include "kavril/numbers/prime_factors.h"
#include "tests/kavril/literal_trial_division.h"

namespace {

using u64 = std::uint64_t;
using bench::now_seconds;

int failures = 0;

void fail(const std::string& what) {
    std::printf("WRONG: %s\n", what.c_str());
    ++failures;
}

// The tool checks for a key at every report; so does the benchmark.
volatile bool key_pressed = false;
bool key_check(u64, void*) { return !key_pressed; }

std::string factor_line(u64 n, const prime_factorization& f) {
    std::string s = std::to_string(n) + ":";
    for (int i = 0; i < f.count; ++i)
        for (int e = 0; e < f.exponents[i]; ++e) s += " " + std::to_string(f.primes[i]);
    return s;
}

// Our factorization of every number of the set, as factor prints it.
std::vector<std::string> ours(const std::vector<u64>& numbers, bool corrupt, double& seconds) {
    std::vector<prime_factorization> found(numbers.size());
    // Once untimed first: the other tools ran in between and took the caches.
    for (std::size_t i = 0; i < numbers.size(); ++i) factor(numbers[i], found[i], key_check, nullptr);
    const double start = now_seconds();
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!factor(numbers[i], found[i], key_check, nullptr)) fail("stopped on " + std::to_string(numbers[i]));
    seconds = now_seconds() - start;
    if (corrupt) found[0].primes[0] += 2;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const prime_factorization& f = found[i];
        unsigned __int128 product = 1;
        for (int k = 0; k < f.count; ++k) {
            for (int e = 0; e < f.exponents[k]; ++e) product *= f.primes[k];
            if (!is_prime(f.primes[k]) || (k > 0 && f.primes[k] <= f.primes[k - 1]))
                fail("not ascending primes for " + std::to_string(numbers[i]));
        }
        if (product != numbers[i]) fail("the primes of " + std::to_string(numbers[i]) + " multiply to another number");
        lines.push_back(factor_line(numbers[i], f));
    }
    return lines;
}

std::string temp_file(const std::string& contents) {
    char path[] = "/tmp/factorize_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const bool written = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    close(fd);
    if (!written) {
        unlink(path);
        return "";
    }
    return path;
}

// Runs `program` with stdin from `input_path`; its output, and false when
// it could not be run or failed.
bool run(const char* const* argv, const std::string& input_path, std::string& output, double& seconds) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const double start = now_seconds();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen(input_path.c_str(), "r", stdin) == nullptr) _exit(126);
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(pipe_fds[1]);
    output.clear();
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    seconds = now_seconds() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A tool that reads the numbers of a file on its standard input.
struct tool {
    const char* name;
    std::vector<const char*> argv;
    std::string (*input)(const std::vector<u64>&);  // the file's contents for a set
    bool available = false;
    double start_seconds = 0;  // on an empty set
};

std::string plain_numbers(const std::vector<u64>& numbers) {
    std::string s;
    for (const u64 n : numbers) s += std::to_string(n) + "\n";
    return s;
}

// A gp script that prints each factorization as factor does.
std::string gp_script(const std::vector<u64>& numbers) {
    std::string s = "v=[";
    for (std::size_t i = 0; i < numbers.size(); ++i) s += (i ? "," : "") + std::to_string(numbers[i]);
    s += "];\n"
         "for(i=1,#v,my(F=factor(v[i]),s=Str(v[i],\":\"));"
         "for(j=1,#F~,for(e=1,F[j,2],s=Str(s,\" \",F[j,1])));print(s))\n";
    return s;
}

// Seconds of `t` on the set, start taken off, or -1; its lines compared with ours.
double time_tool(tool& t, const std::vector<u64>& numbers, const std::vector<std::string>& expected,
                 const char* set_name) {
    const std::string path = temp_file(t.input(numbers));
    if (path.empty()) return -1;
    std::string output;
    double seconds = 0;
    const bool ran = run(t.argv.data(), path, output, seconds);
    unlink(path.c_str());
    if (!ran) {
        fail(std::string(t.name) + " failed on " + set_name);
        return -1;
    }
    const std::vector<std::string> lines = lines_of(output);
    std::size_t different = 0, first = expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i >= lines.size() || lines[i] != expected[i]) {
            if (first == expected.size()) first = i;
            ++different;
        }
    if (different != 0 || lines.size() != expected.size())
        fail(std::string(set_name) + ": " + std::to_string(different) + " factorizations differ from " + t.name +
             "'s, first ours \"" + expected[first < expected.size() ? first : 0] + "\", theirs \"" +
             (first < lines.size() ? lines[first] : std::string("(none)")) + "\"");
    return std::max(seconds - t.start_seconds, 0.0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "12.3 us (11.9-13.0)": the median per number and the spread over rounds.
std::string figure(const std::vector<double>& seconds, std::size_t count) {
    if (seconds.empty()) return "-";
    const double per = 1e6 / static_cast<double>(count);
    char s[96];
    std::snprintf(s, sizeof s, "%8.2f us (%.2f-%.2f)", median(seconds) * per,
                  *std::min_element(seconds.begin(), seconds.end()) * per,
                  *std::max_element(seconds.begin(), seconds.end()) * per);
    return s;
}

std::string ratio(const std::vector<double>& theirs, const std::vector<double>& ours_seconds) {
    if (theirs.empty()) return "";
    char s[32];
    std::snprintf(s, sizeof s, "%6.1fx", median(theirs) / median(ours_seconds));
    return s;
}

u64 random_prime(std::mt19937_64& random, u64 low, u64 high) {  // in [low, high)
    for (;;) {
        u64 p = (low + random() % (high - low)) | 1;
        while (p < high && !is_prime(p)) p += 2;
        if (p < high) return p;
    }
}

struct number_set {
    const char* name;
    std::vector<u64> numbers;
    double goal_microseconds = 0;  // ours at most this a number, or 0 for no goal
};

std::vector<number_set> make_sets(bool quick, u64 seed) {
    std::mt19937_64 random(seed);
    const std::size_t scale = quick ? 100 : 1;
    std::vector<number_set> sets;
    number_set semiprimes_31{"semiprimes of two 31-bit primes", {}};
    for (std::size_t i = 0; i < 10000 / scale; ++i)
        semiprimes_31.numbers.push_back(random_prime(random, 1ull << 30, 1ull << 31) *
                                        random_prime(random, 1ull << 30, 1ull << 31));
    sets.push_back(semiprimes_31);
    number_set semiprimes_2_31{"semiprimes of two primes in [2^31, 2^32)", {}, 35};
    for (std::size_t i = 0; i < 10000 / scale; ++i)
        semiprimes_2_31.numbers.push_back(random_prime(random, 1ull << 31, 1ull << 32) *
                                          random_prime(random, 1ull << 31, 1ull << 32));
    sets.push_back(semiprimes_2_31);
    number_set semiprimes_32{"semiprimes of two primes near 2^32", {}};
    for (std::size_t i = 0; i < 1000 / scale; ++i)
        semiprimes_32.numbers.push_back(random_prime(random, (1ull << 32) - (1ull << 28), 1ull << 32) *
                                        random_prime(random, (1ull << 32) - (1ull << 28), 1ull << 32));
    sets.push_back(semiprimes_32);
    number_set semiprimes_40_24{"40-bit x 24-bit semiprimes", {}};
    for (std::size_t i = 0; i < 10000 / scale; ++i)
        semiprimes_40_24.numbers.push_back(random_prime(random, 1ull << 39, 1ull << 40) *
                                           random_prime(random, 1ull << 23, 1ull << 24));
    sets.push_back(semiprimes_40_24);
    number_set below_2_63{"random numbers below 2^63", {}};
    for (std::size_t i = 0; i < 100000 / scale; ++i) below_2_63.numbers.push_back(random() >> 1);
    sets.push_back(below_2_63);
    number_set primes_63{"primes near 2^63", {}};
    for (std::size_t i = 0; i < 1000 / scale; ++i)
        primes_63.numbers.push_back(random_prime(random, (1ull << 63) - (1ull << 40), 1ull << 63));
    sets.push_back(primes_63);
    return sets;
}

// The divisor list: generated and sorted, checked against a plain sort and
// against gp's count and sum of divisors.
void divisor_list(tool& gp, int rounds, bool corrupt) {
    const u64 n = 9200527969062830400u;
    prime_factorization f{};
    factor(n, f);
    const std::int32_t ndiv = divisor_count(f);
    std::vector<u64> list(static_cast<std::size_t>(ndiv));
    std::vector<double> times;
    std::vector<u64> scratch(divisor_sort_scratch_bytes(ndiv) / sizeof(u64) + 1);
    for (int r = 0; r < std::max(rounds, 5); ++r) {
        const double t0 = now_seconds();
        generate_divisors(f, list.data());
        sort_divisors(list.data(), ndiv, scratch.data());
        times.push_back(now_seconds() - t0);
    }
    if (corrupt) std::swap(list[1], list[2]);
    std::vector<u64> plain(static_cast<std::size_t>(ndiv));
    generate_divisors(f, plain.data());
    std::sort(plain.begin(), plain.end());
    if (ndiv != 161280) fail("9200527969062830400 has 161280 divisors, not " + std::to_string(ndiv));
    if (list != plain) fail("the divisor list differs from a plain sort of the divisors");
    if (std::adjacent_find(plain.begin(), plain.end()) != plain.end()) fail("a divisor appears twice");
    for (const u64 d : plain)
        if (n % d != 0) fail(std::to_string(d) + " does not divide " + std::to_string(n));
    u64 sum = 0;
    for (const u64 d : list) sum += d;

    std::string gp_figure = "gp: not available";
    if (gp.available) {
        const std::string script = "n=" + std::to_string(n) +
                                   ";d=divisors(n);t=getabstime();for(i=1,20,d=divisors(n));"
                                   "t=getabstime()-t;print(#d,\" \",sigma(n)%2^64,\" \",t)\n";
        const std::string path = temp_file(script);
        std::string output;
        double seconds = 0;
        if (!run(gp.argv.data(), path, output, seconds)) {
            fail("gp failed on the divisor list");
        } else {
            unsigned long count = 0, milliseconds = 0;
            unsigned long long their_sum = 0;
            if (std::sscanf(output.c_str(), "%lu %llu %lu", &count, &their_sum, &milliseconds) != 3) {
                fail("gp's divisor answer unreadable: " + output);
            } else {
                if (count != static_cast<unsigned long>(ndiv)) fail("gp counts " + std::to_string(count) + " divisors");
                if (their_sum != sum) fail("the sum of our divisors differs from gp's");
                char s[96];
                std::snprintf(s, sizeof s, "gp %.2f ms (%.1fx)", static_cast<double>(milliseconds) / 20,
                              static_cast<double>(milliseconds) / 20 / (median(times) * 1e3));
                gp_figure = s;
            }
        }
        unlink(path.c_str());
    }
    std::printf("\n%d divisors of %llu, generated and sorted: ours %.2f ms (%.2f-%.2f), %s\n", ndiv,
                static_cast<unsigned long long>(n), median(times) * 1e3,
                *std::min_element(times.begin(), times.end()) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3, gp_figure.c_str());
}

// The literal method on a 12-digit prime, and what that gives for the
// largest prime below 10^19: a figure only, with its verdict checked.
void literal_method() {
    const u64 small_prime = 999999999989u;  // about 500,000 trial divisions
    const double t0 = now_seconds();
    const auto literal = reference::literal_trial_division(static_cast<long double>(small_prime));
    const double seconds = now_seconds() - t0;
    if (!literal.prime) fail("the literal trial division does not find 999999999989 prime");
    const double divisions = std::sqrt(static_cast<double>(small_prime)) / 2;
    std::printf("literal trial division: %.1f ns a division, so %.0f s for 9999999999999999961\n",
                seconds / divisions * 1e9, seconds / divisions * (std::sqrt(9999999999999999961.0) / 2));
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, corrupt = false;
    int rounds = 3;
    u64 seed = 20261225;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--corrupt") == 0) {
            corrupt = true;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--corrupt] [--rounds N] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    if (quick) rounds = 1;

    tool tools[] = {
        {"factor", {"factor", nullptr}, plain_numbers},
        {"gp", {"gp", "-q", "-f", "-s", "200000000", nullptr}, gp_script},
    };
    for (tool& t : tools) {
        const std::string path = temp_file(t.input({}));
        std::string output;
        double best = 1e9, seconds = 0;
        for (int r = 0; r < 5 && !path.empty(); ++r) {
            t.available = run(t.argv.data(), path, output, seconds);
            if (!t.available) break;
            best = std::min(best, seconds);
        }
        unlink(path.c_str());
        t.start_seconds = t.available ? best : 0;
        if (!t.available) {
            std::printf("%s is not available: nothing compared with it%s\n", t.name,
                        quick ? "" : " (install coreutils and pari-gp)");
            if (!quick) fail(std::string(t.name) + " is missing");
        }
    }
    std::printf("Per number: median over %d round%s (lowest-highest); each tool's process start taken off "
                "(factor %.2f ms, gp %.2f ms).\n\n",
                rounds, rounds == 1 ? "" : "s", tools[0].start_seconds * 1e3, tools[1].start_seconds * 1e3);
    std::printf("%-48s %-28s %-28s %-8s %-28s %s\n", "set", "ours", "factor", "ratio", "gp", "ratio");

    const std::vector<number_set> sets = make_sets(quick, seed);
    std::string goals;  // said after the table (a figure only: never the exit status)
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const number_set& set = sets[s];
        std::vector<double> our_times, their_times[2];
        for (int r = 0; r < rounds; ++r) {
            double seconds = 0;
            const std::vector<std::string> answers = ours(set.numbers, corrupt && s == 0 && r == 0, seconds);
            our_times.push_back(seconds);
            for (int k = 0; k < 2; ++k) {
                if (!tools[k].available) continue;
                const double t = time_tool(tools[k], set.numbers, answers, set.name);
                if (t >= 0) their_times[k].push_back(t);
            }
        }
        char name[64];
        std::snprintf(name, sizeof name, "%zu %s", set.numbers.size(), set.name);
        std::printf("%-48s %-28s %-28s %-8s %-28s %s\n", name, figure(our_times, set.numbers.size()).c_str(),
                    figure(their_times[0], set.numbers.size()).c_str(), ratio(their_times[0], our_times).c_str(),
                    figure(their_times[1], set.numbers.size()).c_str(), ratio(their_times[1], our_times).c_str());
        if (set.goal_microseconds > 0) {
            const double per = median(our_times) * 1e6 / static_cast<double>(set.numbers.size());
            char line[160];
            std::snprintf(line, sizeof line, "goal for the %s: at most %.0f us a number, %s\n", set.name,
                          set.goal_microseconds, per <= set.goal_microseconds ? "met" : "not met");
            goals += line;
        }
        std::fflush(stdout);
    }
    std::printf("%s", goals.c_str());
    divisor_list(tools[1], rounds, false);
    literal_method();
    if (failures != 0) {
        std::printf("\n%d check%s failed.\n", failures, failures == 1 ? "" : "s");
        return 1;
    }
    std::printf("\nEvery answer checked: all identical.\n");
    return 0;
}
