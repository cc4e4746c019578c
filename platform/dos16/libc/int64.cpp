/*
 * Works out 64-bit quotients and remainders for the compiler's division helpers, and counts bits
 * for its other ones. Signed division takes magnitudes, goes through the unsigned routine and puts
 * the signs back afterwards. The C-linkage helpers are compiled only without DOS16_HOST_TEST, so a
 * host test build calls the namespace functions directly.
 */
#include "platform/dos16/libc/int64.h"

#include "platform/dos16/libc/format.h"

namespace dos16::libc {

std::uint64_t divide_unsigned(std::uint64_t n, std::uint64_t d, std::uint64_t& rest) {
    if ((d >> 32) == 0) {
        // Two machine divisions.
        std::uint64_t q = n;
        rest = divide_small(q, static_cast<std::uint32_t>(d));
        return q;
    }
    // Past this test n is at least d, so the shift below is not negative and n is not 0, for which
    // __builtin_clzll is undefined.
    if (n < d) {
        rest = n;
        return 0;
    }
    // The divisor has 33 bits or more, so the quotient has at most 32:
    // shift and subtract from the highest quotient bit down.
    const int shift = __builtin_clzll(d) - __builtin_clzll(n);
    std::uint64_t q = 0;
    // Lines up the top bits of d and n. For n = 7 * 2^32 and d = 2 * 2^32 the shift is 1:
    // subtracting 4 * 2^32, then 2 * 2^32, gives quotient 3 and rest 2^32.
    std::uint64_t part = d << shift;
    for (int i = shift; i >= 0; --i) {
        q <<= 1;
        if (n >= part) {
            n -= part;
            q |= 1;
        }
        part >>= 1;
    }
    rest = n;
    return q;
}

std::int64_t divide_signed(std::int64_t n, std::int64_t d, std::int64_t& rest) {
    const bool negative_n = n < 0;
    const bool negative_d = d < 0;
    // Negating as unsigned keeps the most negative value defined: its magnitude is 2^63. For -7 /
    // 2 the magnitudes give 3 rest 1, which become -3 and -1.
    const std::uint64_t un = negative_n ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t ud = negative_d ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    std::uint64_t r;
    std::uint64_t q = divide_unsigned(un, ud, r);
    if (negative_n != negative_d) q = 0 - q;
    if (negative_n) r = 0 - r;
    rest = static_cast<std::int64_t>(r);
    return static_cast<std::int64_t>(q);
}

}  // namespace dos16::libc

#ifndef DOS16_HOST_TEST
// The helpers' names and signatures, as the compiler calls them.
using dos16::libc::divide_signed;
using dos16::libc::divide_unsigned;
extern "C" {
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    return divide_unsigned(n, d, r);
}
std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t r;
    divide_unsigned(n, d, r);
    return r;
}
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* rest) {
    std::uint64_t r;
    const std::uint64_t q = divide_unsigned(n, d, r);
    if (rest != nullptr) *rest = r;
    return q;
}
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
    std::int64_t r;
    return divide_signed(n, d, r);
}
std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
    std::int64_t r;
    divide_signed(n, d, r);
    return r;
}
// Bit counts of 64-bit values, in two 32-bit halves (the argument of the
// first two is never 0).
int __ctzdi2(std::uint64_t v) {
    const auto low = static_cast<std::uint32_t>(v);
    return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<std::uint32_t>(v >> 32));
}
int __clzdi2(std::uint64_t v) {
    const auto high = static_cast<std::uint32_t>(v >> 32);
    return high != 0 ? __builtin_clz(high) : 32 + __builtin_clz(static_cast<std::uint32_t>(v));
}
int __popcountdi2(std::uint64_t v) {
    int n = 0;
    // Each step clears the lowest set bit: 12 becomes 8, then 0, which counts 2.
    for (; v != 0; v &= v - 1) ++n;
    return n;
}
std::int64_t __divmoddi4(std::int64_t n, std::int64_t d, std::int64_t* rest) {
    std::int64_t r;
    const std::int64_t q = divide_signed(n, d, r);
    if (rest != nullptr) *rest = r;
    return q;
}
}
#endif
