// The number tools' exact arithmetic (kavril/numbers) against the
// compiler's 128-bit integers: Euclidean division and its multiply-back
// check, the least common multiple with its overflow, digits in a base and
// decimal text, on a table of edge cases and on seeded random numbers of
// every size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kavril/numbers/base_digits.h"
#include "kavril/numbers/euclidean.h"
#include "kavril/numbers/whole.h"
#include "int128_text.h"

namespace {

using numbers::whole;
using u64 = std::uint64_t;

// 10^19 - 1, the largest number of 19 digits. It lies below 2^64, so any entry of up to 19 digits
// fits a 64-bit magnitude.
constexpr u64 nines19 = 9'999'999'999'999'999'999u;
constexpr u64 max64 = ~u64{0};

// The magnitude is widened before it is negated: -(2^64 - 1) does not fit 64 bits, and negating
// the unsigned value would wrap.
i128 value_of(whole w) { return w.negative ? -static_cast<i128>(w.magnitude) : static_cast<i128>(w.magnitude); }

// Magnitudes that matter: 0, 1, around 2^53, 2^63 and 2^64, 19 nines, the
// issue's examples, and their neighbours.
std::vector<u64> edge_magnitudes() {
    std::vector<u64> v = {0,
                          1,
                          2,
                          3,
                          5,
                          7,
                          10,
                          254,
                          123456789,
                          987654321,
                          9435984684537808u,
                          9007199254740991u,
                          9007199254740992u,
                          9007199254740993u,
                          9999999999999999u,
                          0x7FFFFFFFFFFFFFFFu,
                          0x8000000000000000u,
                          0x8000000000000001u,
                          nines19 - 1,
                          nines19,
                          max64 - 1,
                          max64,
                          0xFFFFFFFFu,
                          0x100000000u};
    return v;
}

// Random magnitudes of every decimal size from 1 to 19 digits, and of every
// bit length.
std::vector<u64> random_magnitudes(std::mt19937_64& random, int per_size) {
    std::vector<u64> v;
    u64 low = 1;
    for (int digits = 1; digits <= 19; ++digits) {
        const u64 high = digits == 19 ? nines19 : low * 10 - 1;
        // The one-digit range starts at 0 instead of 1, so that zero can be drawn too.
        std::uniform_int_distribution<u64> pick(digits == 1 ? 0 : low, high);
        for (int i = 0; i < per_size; ++i) v.push_back(pick(random));
        low *= 10;
    }
    // Shifting by 64 - bits leaves at most that many bits: 0 or 1 for one bit, the whole number
    // for 64. The shift stays between 0 and 63, as a shift by 64 would be undefined.
    for (int bits = 1; bits <= 64; ++bits)
        for (int i = 0; i < per_size; ++i) v.push_back(random() >> (64 - bits));
    return v;
}

// Works out the expected result in 128 bits and then tests the multiply-back check in both
// directions. b must not be zero. A failed ASSERT ends only this helper, so the calling loops go
// on with the next pair.
void expect_exact_division(whole a, whole b) {
    const numbers::euclidean_quotient d = numbers::euclidean_divide(a, b);
    const i128 x = value_of(a), y = value_of(b);
    // C++ rounds toward zero, so r takes the sign of x. For -17 / 5 that is q = -3, r = -2; the
    // correction gives r = 3 and q = (-17 - 3) / 5 = -4.
    i128 r = x % y, q = x / y;
    if (r < 0) {
        r += y < 0 ? -y : y;
        q = (x - r) / y;
    }
    ASSERT_EQ(decimal(value_of(d.quotient)), decimal(q)) << decimal(x) << " / " << decimal(y);
    ASSERT_EQ(decimal(d.remainder), decimal(r)) << decimal(x) << " / " << decimal(y);
    // Zero must have a single form, without a minus, even for 0 / -7.
    ASSERT_FALSE(d.quotient.negative && d.quotient.magnitude == 0);
    ASSERT_TRUE(numbers::multiplies_back(a, b, d.quotient, d.remainder)) << decimal(x) << " / " << decimal(y);
    // A remainder or a quotient one off, or the quotient's sign turned,
    // fails the check.
    if (d.remainder != 0) {
        ASSERT_FALSE(numbers::multiplies_back(a, b, d.quotient, d.remainder - 1)) << decimal(x) << " / " << decimal(y);
    }
    ASSERT_FALSE(numbers::multiplies_back(a, b, d.quotient, d.remainder + 1)) << decimal(x) << " / " << decimal(y);
    // Turning the sign of a zero quotient would not change its value, so there is no wrong
    // quotient to try.
    if (d.quotient.magnitude != 0) {
        whole turned = d.quotient;
        turned.negative = !turned.negative;
        ASSERT_FALSE(numbers::multiplies_back(a, b, turned, d.remainder)) << decimal(x) << " / " << decimal(y);
    }
}

// Finds the divisor with its own Euclid loop, so that the function under test gets a correct g and
// the expected value doesn't depend on the library.
void expect_exact_lcm(u64 a, u64 b) {
    u64 x = a, y = b;
    while (y != 0) {
        const u64 t = x % y;
        x = y;
        y = t;
    }
    const u64 g = x;
    // A start value that makes it show if the function returns true without storing a result.
    u64 lcm = 12345;
    const bool fits = numbers::least_common_multiple(a, b, g, lcm);
    // g is 0 only when a and b both are, and the multiple is then taken as 0. Otherwise the
    // product of two 64-bit numbers always fits 128 bits, so exact can't overflow.
    const u128 exact = g == 0 ? 0 : static_cast<u128>(a / g) * b;
    ASSERT_EQ(fits, exact <= max64) << a << ", " << b;
    if (fits) {
        ASSERT_EQ(lcm, static_cast<u64>(exact)) << a << ", " << b;
    }
}

// Digits are stored least first, so they are read from the end. Each is written in decimal with a
// dot after it, which keeps the digit 16 ("16.") apart from the digits 1 and 6 ("1.6.").
std::string digits_text(u64 n, std::uint16_t base) {
    std::uint16_t d[numbers::max_base_digits];
    const int count = numbers::digits_in_base(n, base, d);
    std::string s;
    for (int i = count - 1; i >= 0; --i) s += std::to_string(d[i]) + ".";
    // Every conversion is also turned back into its number. This is an EXPECT because a fatal
    // ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(numbers::value_of_digits(d, count, base), n) << n << " in base " << base;
    return s;
}

std::string expected_digits(u64 n, unsigned base) {
    std::string s;
    u128 m = n;
    // The loop body runs before the test, so 0 gives the one digit "0." and not an empty text.
    do {
        s.insert(0, std::to_string(static_cast<unsigned>(m % base)) + ".");
        m /= base;
    } while (m != 0);
    return s;
}

// Pairs all 24 magnitudes with the 23 that are not zero, in four sign combinations: 2208
// divisions.
TEST(euclidean_divide, is_exact_for_every_sign_on_edge_cases) {
    const std::vector<u64> m = edge_magnitudes();
    for (const u64 a : m)
        for (const u64 b : m) {
            if (b == 0) continue;
            for (const bool na : {false, true})
                for (const bool nb : {false, true})
                    expect_exact_division(numbers::make_whole(a, na), numbers::make_whole(b, nb));
        }
}

TEST(euclidean_divide, is_exact_on_random_numbers_of_every_size) {
    std::mt19937_64 random(20261225);
    const std::vector<u64> m = random_magnitudes(random, 40);
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t k = 0; k < 40; ++k) {
            // The strides spread the 40 divisors of each number over the list, so that sizes mix.
            // With 3320 entries, i = 0 and k = 1 pick entry 104729 % 3320 = 1809, from the group
            // of up to 27 bits.
            const u64 b = m[(i * 7919 + k * 104729) % m.size()];
            if (b == 0) continue;
            expect_exact_division(numbers::make_whole(m[i], random() & 1), numbers::make_whole(b, random() & 1));
        }
}

TEST(euclidean_divide, gives_the_exact_remainder_where_doubles_failed) {
    // The dividend lies above 2^53, where a double can no longer hold every integer. Exactly, 254
    // x 37149546002117 = 9435984684537718, which leaves 90.
    const auto d = numbers::euclidean_divide({9435984684537808u, false}, {254, false});
    EXPECT_EQ(d.quotient.magnitude, 37149546002117u);
    EXPECT_EQ(d.remainder, 90u);
    // The most negative quotient: -(19 nines) / 1, and a product past 2^64.
    const auto most = numbers::euclidean_divide({nines19, true}, {1, false});
    EXPECT_EQ(decimal(value_of(most.quotient)), "-9999999999999999999");
    // Rounding toward zero gives -1 with remainder -1. Adding the divisor makes the remainder
    // nines19 - 2 and the quotient -2, and twice the divisor is about 2 x 10^19, more than 64 bits
    // hold.
    const auto past = numbers::euclidean_divide({nines19, true}, {nines19 - 1, false});
    EXPECT_EQ(decimal(value_of(past.quotient)), "-2");
    EXPECT_EQ(past.remainder, nines19 - 2);
    EXPECT_TRUE(numbers::multiplies_back({nines19, true}, {nines19 - 1, false}, past.quotient, past.remainder));
}

TEST(least_common_multiple, is_exact_and_says_when_it_passes_64_bits) {
    const std::vector<u64> m = edge_magnitudes();
    for (const u64 a : m)
        for (const u64 b : m) expect_exact_lcm(a, b);
    std::mt19937_64 random(1225);
    const std::vector<u64> r = random_magnitudes(random, 30);
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        expect_exact_lcm(r[i], r[i + 1]);
        // Builds the second number from the first so that they often share a large factor: 1000 /
        // 10 x 3 = 300 has the divisor 100 in common, and the multiple is only 3000. Unrelated
        // large numbers would mostly test the overflow.
        expect_exact_lcm(r[i], r[i] / (1 + random() % 1000) * (1 + random() % 5));
    }
    u64 lcm = 0;
    ASSERT_TRUE(numbers::least_common_multiple(123456789, 987654321, 9, lcm));
    EXPECT_EQ(lcm, 13548070123626141u);
    ASSERT_TRUE(numbers::least_common_multiple(9007199254740991u, 3, 1, lcm));
    EXPECT_EQ(lcm, 27021597764222973u);
    ASSERT_TRUE(numbers::least_common_multiple(9435984684537808u, 254, 2, lcm));
    EXPECT_EQ(lcm, 1198370054936301616u);
    // Neighbouring numbers share no factor, so g is 1 and the multiple is their full product,
    // about 10^38.
    EXPECT_FALSE(numbers::least_common_multiple(nines19, nines19 - 1, 1, lcm));
}

TEST(digits_in_base, are_exact_in_every_base) {
    EXPECT_EQ(digits_text(9999999999999999u, 16), expected_digits(9999999999999999u, 16));
    EXPECT_EQ(digits_text(9999999999999999u, 16), "2.3.8.6.15.2.6.15.12.0.15.15.15.15.");  // 2386F26FC0FFFF
    EXPECT_EQ(digits_text(9999999999999999u, 10), "9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.");
    std::string ones;
    for (int i = 0; i < 64; ++i) ones += "1.";
    // The longest possible result: 64 digits, which the buffer in digits_text must be able to
    // hold.
    EXPECT_EQ(digits_text(max64, 2), ones);
    EXPECT_EQ(digits_text(0, 7), "0.");
    const std::vector<std::uint16_t> bases = {2, 3, 7, 10, 16, 36, 60, 255, 256, 1000, 32767, 32768, 65535};
    for (const u64 n : edge_magnitudes())
        for (const std::uint16_t base : bases) ASSERT_EQ(digits_text(n, base), expected_digits(n, base));
    std::mt19937_64 random(51225);
    for (const u64 n : random_magnitudes(random, 20)) {
        // Gives 2 to 65535, every base from 2 up that 16 bits can hold.
        const auto base = static_cast<std::uint16_t>(2 + random() % 65534);
        ASSERT_EQ(digits_text(n, base), expected_digits(n, base));
        ASSERT_EQ(digits_text(n, 2), expected_digits(n, 2));
    }
}

TEST(value_of_digits, rebuilds_any_digits) {
    const std::uint16_t most[] = {5, 1, 6, 1, 5, 5, 9, 0, 7, 3, 7, 0, 4, 4, 7, 6, 4, 4, 8, 1};  // 2^64 - 1, least first
    EXPECT_EQ(numbers::value_of_digits(most, 20, 10), max64);
    // 65534 is no proper digit in base 60. The function must still weigh it by its place, without
    // reducing it: 235922400 + 960 + 40 = 235923400.
    const std::uint16_t big[] = {40, 16, 65534};  // 65534 x 60^2 + 16 x 60 + 40
    EXPECT_EQ(numbers::value_of_digits(big, 3, 60), 65534u * 3600 + 16 * 60 + 40);
    // With a count of 0 the array's contents don't matter and the value is 0.
    EXPECT_EQ(numbers::value_of_digits(big, 0, 60), 0u);
}

TEST(decimal_text, writes_every_magnitude_and_sign) {
    // The buffer has to hold a minus sign, the 20 digits of 2^64 - 1 and the closing zero, 22
    // characters together.
    char out[numbers::decimal_size];
    EXPECT_STREQ(numbers::decimal_text({0, false}, out), "0");
    EXPECT_STREQ(numbers::decimal_text({max64, true}, out), "-18446744073709551615");
    EXPECT_STREQ(numbers::decimal_text(numbers::make_whole(0, true), out), "0");
    std::mt19937_64 random(225);
    for (const u64 n : random_magnitudes(random, 10)) {
        // The braces below set the sign directly, without make_whole, so a minus on zero has to be
        // ruled out here. The expected text for zero has no sign.
        const bool negative = (random() & 1) != 0 && n != 0;
        ASSERT_EQ(numbers::decimal_text({n, negative}, out), decimal(negative ? -static_cast<i128>(n) : n));
    }
}

}  // namespace
