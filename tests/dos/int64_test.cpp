// 64-bit division and modfl of the DOS build against the host's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/dos16/libc/int64.h"

namespace dos16::libc {
// Declared by hand, so it must be kept in step with the definition. It returns the fraction and
// stores the integral part through the pointer.
long double modf_long(long double x, long double* integer);
}

namespace {

TEST(dos_int64, division_matches_the_host) {
    std::mt19937_64 random(7);
    const std::uint64_t edges[] = {1, 2, 3, 10, 0xFFFFFFFFu, 0x100000000ull, 0x100000001ull, 0x7FFFFFFFFFFFFFFFull,
                                   0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 999999999989ull};
    // Tries one pair of bit patterns as unsigned and then as signed numbers. d must not be 0, as
    // the host's own division is undefined there.
    auto check = [](std::uint64_t n, std::uint64_t d) {
        std::uint64_t r;
        ASSERT_EQ(dos16::libc::divide_unsigned(n, d, r), n / d) << n << " / " << d;
        ASSERT_EQ(r, n % d) << n << " % " << d;
        const auto sn = static_cast<std::int64_t>(n);
        const auto sd = static_cast<std::int64_t>(d);
        // The quotient would be 2^63, which does not fit; the host's division overflows on this
        // pair, and the edge list contains it.
        if (sd == -1 && sn == std::numeric_limits<std::int64_t>::min()) return;
        std::int64_t sr;
        ASSERT_EQ(dos16::libc::divide_signed(sn, sd, sr), sn / sd) << sn << " / " << sd;
        ASSERT_EQ(sr, sn % sd);
    };
    for (std::uint64_t n : edges)
        for (std::uint64_t d : edges) check(n, d);
    for (int i = 0; i < 100000; ++i) {
        // Shifting by 0 to 63 bits mixes short and long operands, so quotients of many sizes
        // occur.
        const std::uint64_t n = random() >> (random() % 64);
        std::uint64_t d = random() >> (random() % 64);
        if (d == 0) d = 1;
        check(n, d);
    }
}

TEST(dos_modf, splits_like_the_host) {
    // 9223372036854775807.5 needs all 64 mantissa bits: 63 for the integer and one for the half.
    const long double values[] = {0.0L, -0.0L, 0.5L, -0.5L, 1.0L, 1.75L, -1.75L, 123456.789L, 1e18L + 0.5L,
                                  9223372036854775807.5L, 1e30L, 1e-4000L, std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity(), 18446744073709551615.0L / 10};
    for (long double v : values) {
        long double a, b;
        const long double fa = dos16::libc::modf_long(v, &a);
        const long double fb = std::modf(v, &b);
        EXPECT_EQ(a, b) << static_cast<double>(v);
        EXPECT_EQ(fa, fb) << static_cast<double>(v);
        // 0.0 == -0.0 holds, so the signs need checks of their own: -0.5 splits into -0.0 and
        // -0.5.
        EXPECT_EQ(std::signbit(fa), std::signbit(fb)) << static_cast<double>(v);
        EXPECT_EQ(std::signbit(a), std::signbit(b)) << static_cast<double>(v);
    }
    long double i;
    // A NaN equals nothing, itself included, so it cannot go through the table above.
    EXPECT_TRUE(std::isnan(dos16::libc::modf_long(std::nanl(""), &i)));
}

}  // namespace
