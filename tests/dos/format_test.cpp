// The DOS build's formatter against the host's C library: the same text for
// every conversion the programs use, floating point rounding included.
#include "platform/dos16/libc/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

// Runs the DOS formatter and checks that the count it returns equals the length of the text. The
// length is taken up to the first NUL, so a conversion that writes a NUL character would fail
// here, and so would a result too long for the buffer.
std::string ours(const char* f, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, f);
    const int n = dos16::libc::format(buffer, sizeof buffer, f, args);
    va_end(args);
    EXPECT_EQ(n, static_cast<int>(std::string(buffer).size())) << f;
    return buffer;
}

template <typename... T>
std::string theirs(const char* f, T... v) {
    char buffer[4096];
    std::snprintf(buffer, sizeof buffer, f, v...);
    return buffer;
}

// The arguments are expanded twice, once for each formatter, so they must have no side effects: a
// call to random() here would give the two sides different numbers.
#define SAME(f, ...) EXPECT_EQ(ours(f, __VA_ARGS__), theirs(f, __VA_ARGS__)) << f

TEST(dos_format, integers_strings_and_flags) {
    const int ints[] = {0, 1, -1, 7, 42, -42, 255, 32767, -32768, 65535, 123456789, -2147483647 - 1};
    // Zero matters to the precision formats: "%.0d" of 0 prints nothing, while "%#.0o" of 0 still
    // prints "0".
    const char* formats[] = {"%d", "%i", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%8.3d", "%-+8.3d|", "%.0d",
                             "%u", "%x", "%X", "%#x", "%#X", "%08x", "%o", "%#o", "%#.0o", "%4u", "%6u", "%hd", "%hu",
                             "%hhd", "%#5x"};
    for (const char* f : formats)
        for (int v : ints) SAME(f, v);
    const long longs[] = {0L, -1L, 2147483647L, -2147483647L - 1};
    for (long v : longs) {
        SAME("%ld", v);
        SAME("%lu", static_cast<unsigned long>(v));
        SAME("%-12lx|", static_cast<unsigned long>(v));
    }
    SAME("%lld %llu", -9223372036854775807LL - 1, 18446744073709551615ULL);
    SAME("%llx %llo", 0x123456789abcdefULL, 01234567012345670123ULL);
    SAME("%s|%10s|%-10s|%.2s|%5.1s|", "abc", "abc", "abc", "abc", "abc");
    SAME("%% %c%c %5c|%-3c|", 'a', 'b', 'z', 'q');
    // "%c" converts its int to unsigned char, so 'A' + 256 prints "A".
    SAME("%c%c", 200, 'A' + 256);
    // A "*" takes an int argument ahead of the value: width 6 pads 12 on the left, then on the
    // right, and precision 4 gives "0012".
    SAME("%*d|%-*d|%.*d", 6, 12, 6, 12, 4, 12);
}

TEST(dos_format, floating_point_table) {
    // 0.5, 2.5 and 0.125 are exact ties for "%.0f" and "%.2f" and go to the even digit: "0", "2"
    // and "0.12". 9.9999996e-5 rounds up to 0.0001 in "%g", which moves it from exponent form to
    // fixed form.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, 0.125, 0.1, 1.0 / 3, 2.0 / 3, 123.456, -987.654321,
                             1e-5, 1.5e-5, 9.9999996e-5, 99999.5, 999999.4, 1e15, 1e16, 1.7976931348623157e308,
                             2.2250738585072014e-308, 4.9406564584124654e-324, 1e22, 1e23, 0.000123456789, 65535.0,
                             4294967295.0, 9007199254740993.0, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::nan("")};
    const char* formats[] = {"%f", "%.0f", "%.1f", "%.2f", "%.10f", "%12.3f", "%-12.3f|", "%+f", "% f", "%012.3f",
                             "%#.0f", "%e", "%.0e", "%.3e", "%E", "%#.0e", "%12.4e", "%g", "%.0g", "%.1g", "%.3g",
                             "%.10g", "%.17g", "%G", "%#g", "%#.3g", "%10g|", "%-10g|", "%010g", "%F", "%.20f", "%.40e"};
    for (const char* f : formats)
        for (double v : values) SAME(f, v);
    // Where the host's library itself strays from C ("%#g" of 999999.5
    // gives "1.e+06"), the standard's form is kept.
    EXPECT_EQ(ours("%#g", 999999.5), "1.00000e+06");
}

TEST(dos_format, long_doubles_keep_every_digit) {
    // With a 64-bit mantissa 18446744073709551615 (2^64 - 1) is exact, while a detour through
    // double would make it end in 616. 1e500 and 1e-350 lie outside the range of double.
    const long double values[] = {0.0L, 1.0L, 18446744073709551615.0L, 9223372036854775807.0L, 1234567890123456789.0L,
                                  0.1L, 1.0L / 3, 1e-30L, 1e300L, 1e-300L, 1e500L, 1e-350L, 3.5L, 2.5L,
                                  -99999999999999999.5L};
    const char* formats[] = {"%Lf", "%.0Lf", "%.19Lf", "%Le", "%.18Le", "%Lg", "%.19Lg", "%.25Lg", "%20.0Lf"};
    for (const char* f : formats)
        for (long double v : values) SAME(f, v);
}

TEST(dos_format, random_doubles_and_long_doubles) {
    std::mt19937_64 random(2072);
    // The first four formats take a double and the last four a long double. The loops below rely
    // on this split, since a wrong type passed through "..." is undefined.
    const char* formats[] = {"%.17g", "%.6f", "%.0f", "%.3e", "%.12Lg", "%.20Lf", "%Lg", "%.1Le"};
    for (int i = 0; i < 3000; ++i) {
        // Any bit pattern may come up, so the values cover all exponents, subnormals and
        // infinities; only NaNs are skipped.
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isnan(d)) continue;
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 140) - 70);
        const double near = static_cast<double>(random() % 2000000) / 1000 * scale;
        for (int k = 0; k < 4; ++k) {
            SAME(formats[k], d);
            SAME(formats[k], near);
        }
        const long double ld = static_cast<long double>(random() >> (random() % 64)) / (1 + random() % 1000);
        for (int k = 4; k < 8; ++k) SAME(formats[k], ld);
    }
}

TEST(dos_format, truncates_like_snprintf) {
    // Room for five characters and the terminating NUL.
    char buffer[6];
    va_list none{};
    (void)none;
    auto cut = [&](const char* f, ...) {
        va_list args;
        va_start(args, f);
        // The count is that of the whole text, not of what fitted: 8 for "abcdefgh", though only
        // "abcde" is stored.
        const int n = dos16::libc::format(buffer, sizeof buffer, f, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(cut("%s", "abcdefgh"), 8);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(cut("%d", 12), 2);
    EXPECT_STREQ(buffer, "12");
}

}  // namespace
