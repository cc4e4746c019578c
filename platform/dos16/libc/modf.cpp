// Integer and fraction parts of a floating-point value, by clearing the
// fraction bits of the x87 extended format.
#include <cmath>
#include <cstdint>

namespace {

long double split_parts(long double x, long double* integer) {
    unsigned char b[sizeof(long double)];
    __builtin_memcpy(b, &x, sizeof b);
    const int exponent = (b[8] | (b[9] & 0x7F) << 8) - 16383;
    const bool negative = (b[9] & 0x80) != 0;
    if (exponent < 0) {  // below 1 (zero and subnormals included)
        *integer = negative ? -0.0L : 0.0L;
        return x;
    }
    if (exponent >= 63) {  // no fraction bits (infinities and NaNs too)
        *integer = x;
        if (x != x) return x;
        return negative ? -0.0L : 0.0L;
    }
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = m << 8 | b[i];
    m &= ~((std::uint64_t{1} << (63 - exponent)) - 1);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(m >> (8 * i));
    long double whole;
    __builtin_memcpy(&whole, b, sizeof whole);
    *integer = whole;
    const long double fraction = x - whole;
    return fraction == 0 ? (negative ? -0.0L : 0.0L) : fraction;
}

}  // namespace

#ifdef DOS16_HOST_TEST
namespace dos16::libc {
long double modf_long(long double x, long double* integer) { return split_parts(x, integer); }
}  // namespace dos16::libc
#else
extern "C" {
long double modfl(long double x, long double* integer) { return split_parts(x, integer); }
double modf(double x, double* integer) {
    long double whole;
    const long double fraction = split_parts(x, &whole);
    *integer = static_cast<double>(whole);
    return static_cast<double>(fraction);
}
}
#endif
