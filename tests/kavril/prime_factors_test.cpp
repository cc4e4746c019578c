// The exact 64-bit factorization against trial division (every N up to
// 10^6) and against the system's factor command (random numbers of every
// size, and the hard cases), and the divisor list built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kavril/numbers/divisors.h"
#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/prime_factors.h"
#include "literal_trial_division.h"
#include "platform/sim/sim.h"

namespace {

using u64 = std::uint64_t;

std::vector<std::pair<u64, int>> pairs_of(const prime_factorization& f) {
    std::vector<std::pair<u64, int>> out;
    for (int i = 0; i < f.count; ++i) out.emplace_back(f.primes[i], f.exponents[i]);
    return out;
}

prime_factorization factored(u64 n) {
    prime_factorization f{};
    EXPECT_TRUE(factor(n, f)) << n;
    return f;
}

TEST(wide_product, halves_agree_with_the_compilers_128_bit_product) {
    std::mt19937_64 random(8);
    std::vector<u64> values = {0, 1, 2, 0xFFFFFFFFu, 0x100000000u, 0xFFFFFFFFFFFFFFFFu, 0x8000000000000000u,
                               0xFFFFFFFF00000001u};
    for (int i = 0; i < 20000; ++i) values.push_back(random() >> (random() % 64));
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        for (const u64 b : {values[i + 1], values[values.size() - 1 - i], values[i]}) {
            const u64 a = values[i];
            __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
            const montgomery::u128 h = montgomery::halves_product(a, b);
            ASSERT_EQ(h.high, static_cast<u64>(p >> 64)) << a << " x " << b;
            ASSERT_EQ(h.low, static_cast<u64>(p)) << a << " x " << b;
            const montgomery::u128 w = montgomery::wide_product(a, b);
            ASSERT_EQ(w.high, h.high);
            ASSERT_EQ(w.low, h.low);
        }
    }
}

TEST(factor, matches_the_literal_trial_division_for_every_n_up_to_a_million) {
    for (u64 n = 2; n <= 1'000'000; ++n) {
        const reference::trial_division_result ref = reference::literal_trial_division(static_cast<long double>(n));
        const prime_factorization f = factored(n);
        const bool prime = f.count == 1 && f.exponents[0] == 1;
        ASSERT_EQ(prime, ref.prime) << n;
        ASSERT_EQ(is_prime(n), ref.prime) << n;
        if (prime) continue;
        ASSERT_EQ(static_cast<long double>(f.primes[0]), ref.smallest) << n;
        ASSERT_EQ(static_cast<std::size_t>(f.count), ref.primes.size()) << n;
        for (int i = 0; i < f.count; ++i) {
            ASSERT_EQ(static_cast<long double>(f.primes[i]), ref.primes[i]) << n;
            ASSERT_EQ(f.exponents[i], ref.exponents[i]) << n;
        }
    }
}

// The primes with repetition that `factor` prints for each number.
std::map<u64, std::vector<u64>> system_factor(const std::vector<u64>& numbers) {
    sim::temp_dir dir;
    std::string input;
    for (const u64 n : numbers) input += std::to_string(n) + "\n";
    dir.write("numbers", input);
    std::map<u64, std::vector<u64>> out;
    std::FILE* pipe = ::popen(("factor < " + dir.file("numbers") + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head.empty() || head.back() != ':') continue;
        std::vector<u64> primes;
        for (u64 p; words >> p;) primes.push_back(p);
        out[std::stoull(head.substr(0, head.size() - 1))] = primes;
    }
    ::pclose(pipe);
    return out;
}

std::vector<u64> with_repetition(const prime_factorization& f) {
    std::vector<u64> out;
    for (int i = 0; i < f.count; ++i) out.insert(out.end(), f.exponents[i], f.primes[i]);
    return out;
}

TEST(factor, matches_the_system_factor_command_on_numbers_of_every_size_and_the_hard_cases) {
    std::vector<u64> numbers = {
        9999999999999999961u,                 // the largest prime below 10^19
        3162277633ull * 3162277669ull,            // two primes near the square root of 10^19
        4294967291ull * 4294967279ull,            // two primes near 2^32
        4294967291ull * 4294967291ull,            // the square of a prime near 2^32
        1000003ull * 1000003ull * 1000003u,       // a prime cube
        3825123056546413051u,                 // strong pseudoprime to the bases 2 to 23
        3215031751u, 2047u, 1373653u, 25326001u, 341550071728321u, 3825123056546413051ull * 1ull + 2u,
        561u, 41041u, 825265u, 321197185u,    // Carmichael numbers
        9200527969062830400u,                 // 161,280 divisors
        18446744073709551615u, 18446744073709551557u, 9999999999999999999u, 10000000000000000000u,
        1ull << 63, 3ull * (1ull << 62), 211ull * 211ull, 223ull * 227ull, 209ull * 211ull,
    };
    std::mt19937_64 random(20261222);
    for (int bits = 2; bits <= 64; ++bits)
        for (int i = 0; i < 60; ++i) {
            const u64 top = bits == 64 ? ~0ull : (1ull << bits) - 1;
            numbers.push_back((random() & top) | (1ull << (bits - 1)));
        }
    // Products of two primes of similar size, the hardest case for rho.
    for (int i = 0; i < 40; ++i) {
        const int bits = 8 + static_cast<int>(random() % 24);
        u64 p = (random() >> (64 - bits)) | 1, q = (random() >> (64 - bits)) | 1;
        while (!is_prime(p)) p += 2;
        while (!is_prime(q)) q += 2;
        numbers.push_back(p * q);
    }
    const auto expected = system_factor(numbers);
    if (expected.empty()) GTEST_SKIP() << "the factor command is not installed";
    for (const u64 n : numbers) {
        const auto it = expected.find(n);
        ASSERT_NE(it, expected.end()) << n;
        const prime_factorization f = factored(n);
        EXPECT_EQ(with_repetition(f), it->second) << n;
        EXPECT_EQ(is_prime(n), it->second.size() == 1 && n > 1) << n;
    }
}

TEST(factor, gives_nothing_for_zero_and_one_and_stops_when_asked) {
    EXPECT_EQ(factored(0).count, 0);
    EXPECT_EQ(factored(1).count, 0);
    EXPECT_FALSE(is_prime(0));
    EXPECT_FALSE(is_prime(1));

    int calls = 0;
    prime_factorization f{};
    const auto stop_at_third = [](u64, void* context) { return ++*static_cast<int*>(context) < 3; };
    EXPECT_FALSE(factor(3162277633ull * 3162277669ull, f, stop_at_third, &calls));
    EXPECT_EQ(calls, 3);

    // Trial divisors are reported first, ascending, then the number worked on.
    std::vector<u64> seen;
    const auto record = [](u64 v, void* context) {
        static_cast<std::vector<u64>*>(context)->push_back(v);
        return true;
    };
    ASSERT_TRUE(factor(3162277633ull * 3162277669ull, f, record, &seen));
    ASSERT_GE(seen.size(), 3u);
    const auto first_big = std::find_if(seen.begin(), seen.end(), [](u64 v) { return v >= 1024; });
    EXPECT_EQ(seen[0], 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), first_big));
    EXPECT_GE(first_big - seen.begin(), 2);
    for (auto it = first_big; it != seen.end(); ++it) EXPECT_EQ(*it, 3162277633ull * 3162277669ull);
    EXPECT_EQ(pairs_of(f), (std::vector<std::pair<u64, int>>{{3162277633u, 1}, {3162277669u, 1}}));
}

TEST(divisors, are_every_divisor_once_in_ascending_order) {
    for (const u64 n : {1ull, 2ull, 12ull, 24ull, 97ull, 360ull, 1024ull, 720720ull, 999999ull}) {
        const prime_factorization f = factored(n);
        std::vector<u64> list(static_cast<std::size_t>(divisor_count(f)));
        generate_divisors(f, list.data());
        sort_divisors(list.data(), divisor_count(f), nullptr);
        std::vector<u64> brute;
        for (u64 d = 1; d <= n; ++d)
            if (n % d == 0) brute.push_back(d);
        EXPECT_EQ(list, brute) << n;
    }
}

TEST(divisors, the_most_divisors_below_ten_to_the_nineteen_count_and_sort_in_full) {
    const u64 n = 9200527969062830400u;
    const prime_factorization f = factored(n);
    ASSERT_EQ(divisor_count(f), 161280);
    std::vector<u64> list(161280);
    generate_divisors(f, list.data());
    sort_divisors(list.data(), 161280, nullptr);
    EXPECT_EQ(list.front(), 1u);
    EXPECT_EQ(list.back(), n);
    EXPECT_TRUE(std::adjacent_find(list.begin(), list.end(), std::greater_equal<u64>()) == list.end());
    for (const u64 d : list) ASSERT_EQ(n % d, 0u) << d;
    u64 a = 5, b = 7;
    EXPECT_EQ(compare_divisors(&a, &b), -1);
    EXPECT_EQ(compare_divisors(&b, &a), 1);
    EXPECT_EQ(compare_divisors(&a, &a), 0);
}

}  // namespace
