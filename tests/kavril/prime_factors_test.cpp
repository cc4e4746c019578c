// The exact 64-bit factorization against trial division (every N up to
// 10^6), against the system's factor command and the method it replaced
// (the hard cases, and numbers of every size), and the divisor list built
// from it against a plain sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kavril/numbers/binary_gcd.h"
#include "kavril/numbers/divisors.h"
#include "kavril/numbers/ecm.h"
#include "kavril/numbers/ecm_curves.h"
#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/prime_factors.h"
#include "literal_trial_division.h"
#include "rho_reference.h"
#include "platform/sim/sim.h"

namespace {

using u64 = std::uint64_t;

// Reads only the first `count` entries of the two parallel arrays and keeps their order, so a
// comparison with it checks the order of the primes too.
std::vector<std::pair<u64, int>> pairs_of(const prime_factorization& f) {
    std::vector<std::pair<u64, int>> out;
    for (int i = 0; i < f.count; ++i) out.emplace_back(f.primes[i], f.exponents[i]);
    return out;
}

// Factors without a progress callback, so nothing can stop the work and a false result is a
// failure. It uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a
// value.
prime_factorization factored(u64 n) {
    prime_factorization f{};
    EXPECT_TRUE(factor(n, f)) << n;
    return f;
}

TEST(wide_product, halves_agree_with_the_compilers_128_bit_product) {
    std::mt19937_64 random(8);
    std::vector<u64> values = {0, 1, 2, 0xFFFFFFFFu, 0x100000000u, 0xFFFFFFFFFFFFFFFFu, 0x8000000000000000u,
                               0xFFFFFFFF00000001u};
    // The random shift spreads the values over all bit lengths; unshifted, nearly all of them
    // would be close to 64 bits long and the small halves would hardly be tried.
    for (int i = 0; i < 20000; ++i) values.push_back(random() >> (random() % 64));
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        // Each value is multiplied by its successor, by its mirror image from the other end of the
        // list, and by itself, so that the edge values meet both random values and each other.
        for (const u64 b : {values[i + 1], values[values.size() - 1 - i], values[i]}) {
            const u64 a = values[i];
            __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
            const montgomery::u128 h = montgomery::halves_product(a, b);
            ASSERT_EQ(h.high, static_cast<u64>(p >> 64)) << a << " x " << b;
            ASSERT_EQ(h.low, static_cast<u64>(p)) << a << " x " << b;
            // The general entry point has to give the same two halves, whichever way it multiplies
            // on this platform.
            const montgomery::u128 w = montgomery::wide_product(a, b);
            ASSERT_EQ(w.high, h.high);
            ASSERT_EQ(w.low, h.low);
        }
    }
}

// The faster forms for n below 2^60 and 2^62 against the exact arithmetic,
// at the tops of their ranges and with their inputs as large as they may be.
template <class Redundant>
void check_redundant_form(u64 n, u64 sum_bound, std::mt19937_64& random) {
    const montgomery::modulus exact = montgomery::make(n);
    const Redundant form = montgomery::make_redundant<Redundant>(exact);
    __extension__ using wide = unsigned __int128;
    // A residue may be held as itself or with n added, so n stands for 0 and n + 1 for 1. These
    // are the inputs where a missing or surplus correction by n would show.
    std::vector<u64> values = {0, 1, n - 1, n, n + 1, 2 * n - 1};  // every value is below 2n
    for (int i = 0; i < 300; ++i) values.push_back(random() % (2 * n));
    for (const u64 a : values)
        for (const u64 b : {values[random() % values.size()], values[random() % values.size()], 2 * n - 1}) {
            // Sums and differences are left partly reduced: they must stay below `sum_bound`,
            // which is 4n or 2n depending on the form, and be right modulo n.
            const u64 sum = montgomery::add(form, a, b), difference = montgomery::sub(form, a, b);
            ASSERT_LT(sum, sum_bound) << n << ": " << a << " + " << b;
            ASSERT_LT(difference, sum_bound) << n << ": " << a << " - " << b;
            ASSERT_EQ(sum % n, static_cast<u64>((static_cast<wide>(a) + b) % n)) << n;
            // Adding 2n keeps the expected value from going below zero, since b is below 2n, and
            // doesn't change it modulo n. For n = 3, a = 0 and b = 5 it is 0 + 6 - 5 = 1, and -5
            // is 1 modulo 3.
            ASSERT_EQ(difference % n, static_cast<u64>((static_cast<wide>(a) + 2 * n - b) % n)) << n;
            // A product takes two values or two sums; it is below 2n and agrees with the exact one.
            for (const auto& [x, y] : {std::pair{a, b}, std::pair{sum, difference}, std::pair{sum_bound - 1, sum_bound - 1}}) {
                // The last pair takes both factors at the largest value a sum may have. With a
                // bound of 4n their product is below 16n^2, which stays under 2^64 n just because
                // n is below 2^60; with a bound of 2n it is 4n^2, and n may go up to 2^62.
                const u64 product = montgomery::mul(form, x, y);
                ASSERT_LT(product, 2 * n) << n << ": " << x << " x " << y;
                // Both products carry the same Montgomery factor, so they can be compared without
                // converting either back. The exact form is given fully reduced inputs, and the
                // redundant result is brought below n first.
                ASSERT_EQ(montgomery::reduced(form, product), montgomery::mul(exact, x % n, y % n)) << n;
            }
        }
}

TEST(montgomery, the_forms_for_smaller_n_agree_with_the_exact_arithmetic_at_their_limits) {
    std::mt19937_64 random(60);
    // Every modulus here is odd, as Montgomery arithmetic requires. The largest ones leave the
    // least headroom in 64 bits, and n = 3 makes the corrections by n frequent.
    for (const u64 n : {(u64{1} << 60) - 1, (u64{1} << 60) - 3, (u64{1} << 59) + 1, u64{1000003}, u64{3}})
        check_redundant_form<montgomery::below_2_60>(n, 4 * n, random);
    for (const u64 n : {(u64{1} << 62) - 1, (u64{1} << 62) - 57, (u64{1} << 60) + 1, u64{1000003}, u64{3}})
        check_redundant_form<montgomery::below_2_62>(n, 2 * n, random);
}

TEST(binary_gcd, agrees_with_the_standard_gcd) {
    std::mt19937_64 random(64);
    std::vector<u64> values = {0, 1, 2, 3, 4, 6, 1ull << 63, ~0ull, ~0ull - 1, 0xFFFFFFFFu, 1ull << 32, 3ull << 40};
    // The left shift adds up to seven trailing zero bits, so that many pairs share a power of two,
    // which a binary gcd has to take out and put back.
    for (int i = 0; i < 2000; ++i) values.push_back((random() >> (random() % 64)) << (random() % 8));
    // Zero is tried on either side: gcd(a, 0) is a, and gcd(0, 0) is 0. The product by 3 may wrap
    // around 2^64, which does no harm because both functions get the same wrapped value.
    for (const u64 a : values)
        for (const u64 b : {a, values[random() % values.size()], values[random() % values.size()] * 3, u64{0}})
            ASSERT_EQ(binary_gcd(a, b), std::gcd(a, b)) << a << ", " << b;
}

TEST(factor, matches_the_literal_trial_division_for_every_n_up_to_a_million) {
    for (u64 n = 2; n <= 1'000'000; ++n) {
        const reference::trial_division_result ref = reference::literal_trial_division(static_cast<long double>(n));
        const prime_factorization f = factored(n);
        // One distinct prime isn't enough: 4 also has a count of 1, but with exponent 2.
        const bool prime = f.count == 1 && f.exponents[0] == 1;
        ASSERT_EQ(prime, ref.prime) << n;
        ASSERT_EQ(is_prime(n), ref.prime) << n;
        if (prime) continue;
        // The first prime must be the smallest one, and the loop below compares position by
        // position, so the ascending order of `primes` is part of what is tested.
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
    // The numbers go through a file because popen opens the pipe in one direction, used here to
    // read the answers.
    sim::temp_dir dir;
    std::string input;
    for (const u64 n : numbers) input += std::to_string(n) + "\n";
    dir.write("numbers", input);
    std::map<u64, std::vector<u64>> out;
    std::FILE* pipe = ::popen(("factor < " + dir.file("numbers") + " 2>/dev/null").c_str(), "r");
    // An empty map means that no answers came. If the shell can't find the command, the pipe opens
    // but yields no lines, so the result is the same and the caller skips its test.
    if (pipe == nullptr) return out;
    // Long enough for any line: a 64-bit number has at most 63 prime factors, as 2^63 has, and
    // those take 126 characters after the number and its colon.
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        // A result line has the form "12: 2 2 3"; a line whose first word doesn't end in a colon
        // is passed over.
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
    // Each prime is repeated as often as its exponent says, so 2^2 x 3 becomes 2, 2, 3, the form
    // in which both references give their results.
    for (int i = 0; i < f.count; ++i) out.insert(out.end(), f.exponents[i], f.primes[i]);
    return out;
}

// Nothing bounds the walk at the top: above the largest 64-bit prime n wraps to 0 and the search
// goes on among the small numbers. random_prime discards such a result.
u64 prime_at_or_above(u64 n) {
    while (!reference::miller_rabin_prime(n)) ++n;
    return n;
}

// A prime of exactly `bits` bits, or of the bits below when there is none above.
u64 random_prime(std::mt19937_64& random, int bits) {
    // The smallest number of this length. `bits` must be at least 2, since no prime is one bit
    // long and the loop would never end.
    const u64 low = bits == 64 ? 1ull << 63 : 1ull << (bits - 1);
    for (;;) {
        const u64 p = prime_at_or_above(low | (random() & (low - 1)));
        // The walk upwards may leave the range, and then a new start is drawn. With 4 bits, a
        // start at 14 leads to 17, which is not below 16. For 64 bits 2 * low would overflow to 0,
        // so there only a wrap to below `low` has to be caught.
        if (p >= low && (bits == 64 || p < 2 * low)) return p;
    }
}

// Carmichael numbers (6k + 1)(12k + 1)(18k + 1), the three factors prime,
// below 2^64; and some small ones.
std::vector<u64> carmichael_numbers() {
    std::vector<u64> out = {561, 1105, 1729, 2465, 2821, 6601, 8911, 41041, 62745, 825265, 321197185};
    // The limit keeps the product within 64 bits: it is about 1296 k^3, some 1.68 x 10^19 at k =
    // 235000, against 1.84 x 10^19 for 2^64. The first hit, k = 1, gives 7 x 13 x 19 = 1729, which
    // the list above holds as well.
    for (u64 k = 1; k < 235000; ++k) {
        const u64 a = 6 * k + 1, b = 12 * k + 1, c = 18 * k + 1;
        if (reference::miller_rabin_prime(a) && reference::miller_rabin_prime(b) && reference::miller_rabin_prime(c))
            out.push_back(a * b * c);
    }
    return out;
}

// Writes n - 1 as d x 2^s and looks for 1 at 2^d, or for n - 1 there or in the s - 1 squarings
// that follow. For 2047, n - 1 is 2 x 1023, and 2^11 = 2048 is 1 modulo 2047; 1023 is a multiple
// of 11, so 2^1023 is 1 and the composite 2047 passes. n must be odd and above 1: at 1, d would be
// 0 and the halving would never stop.
bool strong_probable_prime_to_base_2(u64 n) {
    u64 d = n - 1;
    int s = 0;
    for (; d % 2 == 0; d /= 2) ++s;
    u64 x = reference::pow_mod(2, d, n);
    bool strong = x == 1 || x == n - 1;
    for (int i = 1; i < s && !strong; ++i) strong = (x = reference::mul_mod(x, x, n)) == n - 1;
    return strong;
}

// Strong pseudoprimes to base 2, composites that pass the first half of the
// primality test: all below 10^6 (46), the composite Mersenne numbers
// 2^p - 1 of a prime p, 2^32 + 1, and one that passes the bases 2 to 37.
std::vector<u64> base_2_pseudoprimes() {
    std::vector<u64> out;
    for (u64 n = 3; n < 1'000'000; n += 2)
        if (strong_probable_prime_to_base_2(n) && !reference::miller_rabin_prime(n)) out.push_back(n);
    // The exponents are primes whose Mersenne number is composite. 2^11 - 1 = 2047 is also found
    // by the search above, so it is in the list twice, and the expected size in the is_prime test
    // counts it twice.
    for (const int p : {11, 23, 29, 37, 41, 43, 47, 53, 59}) out.push_back((1ull << p) - 1);
    out.push_back((1ull << 32) + 1);
    out.push_back(3825123056546413051u);
    // Checks the list itself, so that a wrongly entered constant is reported here and doesn't pass
    // as a weaker test case.
    for (const u64 n : out) EXPECT_TRUE(strong_probable_prime_to_base_2(n) && !reference::miller_rabin_prime(n)) << n;
    return out;
}

// The hard cases, and numbers of every size.
std::vector<u64> hard_and_random_numbers() {
    std::vector<u64> numbers = {
        9999999999999999961u,                  // the largest prime below 10^19
        3162277633ull * 3162277669ull,         // two primes near the square root of 10^19
        4294967291ull * 4294967279ull,         // two primes near 2^32
        3825123056546413051u,                  // strong pseudoprime to the bases 2 to 23
        3215031751u, 2047u, 1373653u, 25326001u, 341550071728321u, 3825123056546413053u,
        9200527969062830400u,                  // 161,280 divisors
        9999999999999999999u, 10000000000000000000u, 1ull << 63, 3ull * (1ull << 62),
        1021ull * 1021ull, 1031ull * 1033ull, 1019ull * 1031ull, 211ull * 211ull, 223ull * 227ull,
    };
    std::mt19937_64 random(20261222);
    // Numbers just below 2^64.
    for (u64 k = 1; k <= 300; ++k) numbers.push_back(0 - k);
    // Products of two primes for every split of the 64 bits, and of 62.
    for (const int total : {64, 62})
        for (int bits = 2; bits <= total / 2; ++bits)
            for (int i = 0; i < 6; ++i) {
                // The lengths of the two primes add up to `total`, from a 2-bit prime beside a
                // very long one to two of equal length, so the product stays within 64 bits.
                const u64 p = random_prime(random, bits);
                u64 q = random_prime(random, total - bits);
                if (static_cast<reference::u128>(p) * q >> 64) q = random_prime(random, total - bits - 1);
                numbers.push_back(p * q);
            }
    // Squares of primes up to 2^32, among them the largest; cubes, fifth and
    // seventh powers; and powers times another prime.
    numbers.push_back(4294967291ull * 4294967291ull);
    // Each limit on `bits` keeps its product within 64 bits: a cube of a 21-bit prime has at most
    // 63 bits, a fifth power of a 12-bit one 60, a seventh power of a 9-bit one 63. In the last
    // two lines the other prime gets the bits that remain, up to a total of 63.
    for (int bits = 9; bits <= 32; ++bits) {
        const u64 p = random_prime(random, bits);
        numbers.push_back(p * p);
        if (bits <= 21) numbers.push_back(p * p * p);
        if (bits <= 12) numbers.push_back(p * p * p * p * p);
        if (bits <= 9) numbers.push_back(p * p * p * p * p * p * p);
        if (bits <= 16) numbers.push_back(p * p * p * random_prime(random, 64 - 3 * bits - 1));
        if (bits <= 30) numbers.push_back(p * p * random_prime(random, 63 - 2 * bits));
    }
    for (const u64 c : carmichael_numbers()) numbers.push_back(c);
    for (const u64 n : base_2_pseudoprimes()) numbers.push_back(n);
    // Numbers of every size.
    for (int bits = 2; bits <= 64; ++bits)
        for (int i = 0; i < 100; ++i) {
            // The 64-bit mask is a case of its own because shifting a 64-bit value by 64 is
            // undefined. The mask cuts the number to length, and setting its top bit makes it
            // exactly `bits` long.
            const u64 top = bits == 64 ? ~0ull : (1ull << bits) - 1;
            numbers.push_back((random() & top) | (1ull << (bits - 1)));
        }
    return numbers;
}

TEST(factor, matches_the_system_factor_command_on_the_hard_cases_and_numbers_of_every_size) {
    const std::vector<u64> numbers = hard_and_random_numbers();
    const auto expected = system_factor(numbers);
    if (expected.empty()) GTEST_SKIP() << "the factor command (coreutils) is not installed";
    for (const u64 n : numbers) {
        // The results are looked up by number, not by position, so duplicates in the list do no
        // harm, and a number that the command gave no answer for fails by itself.
        const auto it = expected.find(n);
        ASSERT_NE(it, expected.end()) << n;
        const prime_factorization f = factored(n);
        ASSERT_EQ(with_repetition(f), it->second) << n;
        ASSERT_EQ(is_prime(n), it->second.size() == 1 && n > 1) << n;
    }
}

// This reference is linked into the test, so the same numbers are checked even where the factor
// command is missing and the test above is skipped.
TEST(factor, matches_the_method_it_replaced_on_the_hard_cases_and_numbers_of_every_size) {
    std::vector<u64> numbers = hard_and_random_numbers();
    std::mt19937_64 random(7);
    // Two 32-bit primes give the longest smaller factor a 64-bit composite can have.
    for (int i = 0; i < 300; ++i) numbers.push_back(random_prime(random, 32) * random_prime(random, 32));
    for (const u64 n : numbers) {
        const std::vector<u64> expected = reference::rho_factorization(n);
        ASSERT_EQ(with_repetition(factored(n)), expected) << n;
        ASSERT_EQ(is_prime(n), expected.size() == 1) << n;
    }
}

TEST(is_prime, agrees_with_seven_base_miller_rabin_and_rejects_base_2_pseudoprimes) {
    const std::vector<u64> pseudoprimes = base_2_pseudoprimes();
    ASSERT_EQ(pseudoprimes.size(), 46u + 11u);
    for (const u64 n : pseudoprimes) EXPECT_FALSE(is_prime(n)) << n;
    for (const u64 n : carmichael_numbers()) EXPECT_FALSE(is_prime(n)) << n;
    std::mt19937_64 random(63);
    for (int i = 0; i < 200000; ++i) {
        // Only odd numbers are drawn here; even ones come up in the run near 2^64 below. A draw
        // may be 1, for which both functions have to say no.
        const u64 n = (random() >> (random() % 64)) | 1;
        ASSERT_EQ(is_prime(n), reference::miller_rabin_prime(n)) << n;
    }
    // Primes and their neighbours near the top.
    for (u64 n = 0 - 10000ull; n != 0; ++n) ASSERT_EQ(is_prime(n), reference::miller_rabin_prime(n)) << n;
    EXPECT_EQ(integer_sqrt(0), 0u);
    EXPECT_EQ(integer_sqrt(~0ull), 0xFFFFFFFFu);
    // The root is rounded down, so one less than a square must give the root below. In double
    // precision the two arguments are the same number, with 4294967291 as the root of both, so a
    // plain floating-point root would get the second one wrong.
    EXPECT_EQ(integer_sqrt(4294967291ull * 4294967291ull), 4294967291u);
    EXPECT_EQ(integer_sqrt(4294967291ull * 4294967291ull - 1), 4294967290u);
}

TEST(ecm_factor, splits_every_split_above_2_to_the_40) {
    std::mt19937_64 random(40);
    for (int bits = 11; bits <= 32; ++bits)
        for (int i = 0; i < 6; ++i) {
            const u64 p = random_prime(random, bits);
            // The second prime fills up 64 bits, or is 10 or 20 bits shorter, but never gets a
            // shorter length than p. For an 11-bit p that gives 53, 43 and 33 bits.
            const u64 q = random_prime(random, std::max(64 - bits - (i % 3) * 10, bits));
            // The third prime brings p * p * r to about 41 bits when p is short, 19 bits beside an
            // 11-bit p, and has at least 11 bits itself.
            const int r_bits = std::max(41 - 2 * bits, 11);
            const u64 r = random_prime(random, r_bits);
            for (const u64 n : {p * q, 2 * bits + r_bits <= 63 ? p * p * r : 0}) {
                // Drops the products that come out below 2^40, and also the 0 that stands in when
                // p * p * r could exceed 63 bits.
                if (n < (1ull << 40)) continue;
                const u64 f = ecm_factor(n, nullptr, nullptr);
                // Any proper divisor will do, prime or not; 1 and n itself would mean that nothing
                // was split.
                ASSERT_GT(f, 1u) << n;
                ASSERT_LT(f, n) << n;
                ASSERT_EQ(n % f, 0u) << n;
            }
        }
}

// Key checks within a curve: every 64 bits of stage 1, the last just before
// stage 2. Below 2^58 stage 1 runs over more than 128 bits (the primes up
// to 105 alone, which it meets for stage 2's pairing with steps of 210,
// take 137), so each curve, or pair of curves on hosts, makes its check
// before it and at least 3 within. Those are seen from outside as the step
// between the numbers of checks that splits take: semiprimes split after
// different numbers of curves differ by multiples of a curve's checks.
TEST(ecm_factor, checks_for_a_key_at_least_every_64_bits_of_stage_1) {
    std::mt19937_64 random(58);
    const auto counted = [](u64, void* context) {
        ++*static_cast<long*>(context);
        return true;
    };
    std::vector<long> totals;
    for (int i = 0; i < 24; ++i) {
        const u64 n = random_prime(random, 28) * random_prime(random, 29);
        if (n <= 1ull << 52 || n > 1ull << 58) continue;
        long calls = 0;
        ASSERT_GT(ecm_factor(n, counted, &calls), 1u) << n;
        totals.push_back(calls);
    }
    long step = 0;
    for (const long t : totals) step = std::gcd(step, t - totals.front());
    ASSERT_GT(std::set<long>(totals.begin(), totals.end()).size(), 2u) << "the splits all took as many curves";
    EXPECT_GE(step - 1, 3) << "key checks within a curve";
}

// Modulo small primes, counted point by point: each listed curve's group
// has an order that 16 divides, and x0 lies on the curve, not its twist
// (a curve of the list that was mistyped loses both).
TEST(ecm_curves, have_sixteen_torsion_points_and_x0_on_the_curve) {
    const auto power = [](u64 b, u64 e, u64 p) {
        u64 r = 1;
        for (b %= p; e != 0; e >>= 1, b = b * b % p)
            if (e & 1) r = r * b % p;
        return r;
    };
    // v mod p of a signed integer.
    const auto residue = [](std::int64_t v, u64 p) {
        const u64 r = (v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v)) % p;
        return v < 0 && r != 0 ? p - r : r;
    };
    int checked = 0;
    for (const listed_curve& c : torsion_16_curves)
        for (const u64 p : {10007u, 10009u, 10037u}) {
            const u64 b = c.x0_denominator % p, d = c.a24_denominator % p;
            if (b == 0 || d == 0) continue;
            const u64 a24 = residue(c.a24_numerator, p) * power(d, p - 2, p) % p;
            const u64 a = (4 * a24 + p - 2) % p;
            if ((a * a + p - 4) % p == 0) continue;  // singular modulo p
            const auto rhs = [&](u64 x) { return (x * x % p * x + a * x % p * x + x) % p; };
            u64 points = 1;  // the point at infinity
            for (u64 x = 0; x < p; ++x) {
                const u64 f = rhs(x);
                points += f == 0 ? 1 : power(f, (p - 1) / 2, p) == 1 ? 2 : 0;
            }
            EXPECT_EQ(points % 16, 0u) << c.a24_numerator << "/" << c.a24_denominator << " mod " << p;
            const u64 x0 = residue(c.x0_numerator, p) * power(b, p - 2, p) % p;
            EXPECT_EQ(power(rhs(x0), (p - 1) / 2, p), 1u) << c.x0_numerator << "/" << c.x0_denominator << " mod " << p;
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

TEST(factor, gives_nothing_for_zero_and_one_and_stops_when_asked) {
    EXPECT_EQ(factored(0).count, 0);
    EXPECT_EQ(factored(1).count, 0);
    EXPECT_FALSE(is_prime(0));
    EXPECT_FALSE(is_prime(1));

    int calls = 0;
    prime_factorization f{};
    // Lets two reports pass and refuses the third. The count must then be exactly 3, so factor may
    // not report again after a refusal.
    const auto stop_at_third = [](u64, void* context) { return ++*static_cast<int*>(context) < 3; };
    EXPECT_FALSE(factor(3162277633ull * 3162277669ull, f, stop_at_third, &calls));
    EXPECT_EQ(calls, 3);

    // Trial divisors are reported first, ascending, then the number worked
    // on, before each curve; stopped at a curve, the work ends there.
    const u64 n = 4294967291ull * 4294967279ull;
    std::vector<u64> seen;
    const auto record = [](u64 v, void* context) {
        static_cast<std::vector<u64>*>(context)->push_back(v);
        return true;
    };
    ASSERT_TRUE(factor(n, f, record, &seen));
    // `f` was last used by the stopped call, so this also requires factor to start afresh whatever
    // the structure holds. The smaller prime comes first although it is the second factor in n.
    EXPECT_EQ(pairs_of(f), (std::vector<std::pair<u64, int>>{{4294967279u, 1}, {4294967291u, 1}}));
    // Separates the two kinds of report: the trial divisors are below 1024, and n is far above.
    // From here on each report must be n itself, and the first one of all is 3, so 2 isn't
    // reported.
    const auto first_big = std::find_if(seen.begin(), seen.end(), [](u64 v) { return v >= 1024; });
    EXPECT_EQ(seen[0], 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), first_big));
    EXPECT_GE(first_big - seen.begin(), 2);
    for (auto it = first_big; it != seen.end(); ++it) EXPECT_EQ(*it, n);
    struct stop_at_curve {
        u64 n;
        int reports = 0;
    } at_curve{n};
    // The comparison comes first, so trial divisors pass without being counted. The first report
    // of n is let through and the second refused.
    const auto stop_at_first_curve = [](u64 v, void* context) {
        auto& c = *static_cast<stop_at_curve*>(context);
        return v != c.n || ++c.reports < 2;
    };
    EXPECT_FALSE(factor(n, f, stop_at_first_curve, &at_curve));
    EXPECT_EQ(at_curve.reports, 2);
    // Within a curve too (every 64 bits of its stage 1).
    const auto stop_in_first_curve = [](u64 v, void* context) {
        auto& c = *static_cast<stop_at_curve*>(context);
        return v != c.n || ++c.reports < 3;
    };
    // A new counter, because the one above already stands at 2 and would refuse the first report
    // of n.
    stop_at_curve in_curve{n};
    EXPECT_FALSE(factor(n, f, stop_in_first_curve, &in_curve));
    EXPECT_EQ(in_curve.reports, 3);
}

// Generated and sorted both ways against a plain sort and against every d
// that divides n.
void expect_sorted_divisors(u64 n) {
    const prime_factorization f = factored(n);
    const std::int32_t count = divisor_count(f);
    // generate_divisors gets only a pointer, so the caller has to provide room for the full
    // divisor_count beforehand.
    std::vector<u64> plain(static_cast<std::size_t>(count));
    generate_divisors(f, plain.data());
    std::vector<u64> by_radix = plain, in_place = plain;
    std::sort(plain.begin(), plain.end());
    // The scratch size is given in bytes; the extra element makes up for the division rounding
    // down.
    std::vector<u64> scratch(divisor_sort_scratch_bytes(count) / sizeof(u64) + 1);
    sort_divisors(by_radix.data(), count, scratch.data());
    // Without scratch memory the sort has to manage within the list and still give the same order.
    sort_divisors(in_place.data(), count, nullptr);
    EXPECT_EQ(by_radix, plain) << n;
    EXPECT_EQ(in_place, plain) << n;
    // With no duplicates, and each entry dividing n, the list is complete as long as divisor_count
    // is right: that many different divisors are all there are.
    EXPECT_TRUE(std::adjacent_find(plain.begin(), plain.end()) == plain.end()) << n;
    for (const u64 d : plain) ASSERT_EQ(n % d, 0u) << d;
}

TEST(divisors, are_every_divisor_once_in_ascending_order) {
    for (const u64 n : {1ull, 2ull, 12ull, 24ull, 97ull, 360ull, 1024ull, 720720ull, 999999ull}) {
        const prime_factorization f = factored(n);
        std::vector<u64> list(static_cast<std::size_t>(divisor_count(f)));
        generate_divisors(f, list.data());
        sort_divisors(list.data(), divisor_count(f), nullptr);
        std::vector<u64> brute;
        // Trying every d up to n is only practical for small numbers; the large ones below rely on
        // the checks in expect_sorted_divisors.
        for (u64 d = 1; d <= n; ++d)
            if (n % d == 0) brute.push_back(d);
        EXPECT_EQ(list, brute) << n;
        expect_sorted_divisors(n);
    }
    std::mt19937_64 random(11);
    // Setting the top bit makes every number 64 bits long, so that the sort has to handle keys
    // that use the highest byte.
    for (int i = 0; i < 200; ++i) expect_sorted_divisors(random() | 1ull << 63);
    // These range from very short lists to long ones: the second number is prime and has 2
    // divisors, the square of a prime has 3, 2^63 has 64, and 614889782588491410, the product of
    // the 15 primes up to 47, has 2^15 = 32768.
    for (const u64 n : {18446744073709551615ull, 18446744073709551557ull, 1ull << 63, 614889782588491410ull,
                        9136635413722116300ull, 4294967291ull * 4294967291ull})
        expect_sorted_divisors(n);
}

TEST(divisors, the_most_divisors_below_ten_to_the_nineteen_count_and_sort_in_full) {
    const u64 n = 9200527969062830400u;
    ASSERT_EQ(divisor_count(factored(n)), 161280);
    expect_sorted_divisors(n);
    // The comparison takes pointers and returns a sign, in the manner of a qsort callback. A
    // difference of two 64-bit values would not fit its result.
    u64 a = 5, b = 7;
    EXPECT_EQ(compare_divisors(&a, &b), -1);
    EXPECT_EQ(compare_divisors(&b, &a), 1);
    EXPECT_EQ(compare_divisors(&a, &a), 0);
}

}  // namespace
