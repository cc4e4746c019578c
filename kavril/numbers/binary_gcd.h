// The greatest common divisor of two 64-bit numbers without division.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "kavril/numbers/build_target.h"

// Each step replaces the larger of the two odd numbers by their difference
// with its trailing zeros shifted out. On hosts the smaller and the
// difference are taken by comparisons the compiler turns into conditional
// moves, for a branch on which is larger would be mispredicted half the
// time; the 16-bit build keeps the shorter loop with a swap.
NUMBERS_STEP std::uint64_t binary_gcd(std::uint64_t a, std::uint64_t b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    if constexpr (small_code) {
        do {
            b >>= std::countr_zero(b);
            if (a > b) std::swap(a, b);
            b -= a;
        } while (b != 0);
        return a << shift;
    }
    b >>= std::countr_zero(b);
    for (;;) {
        const std::uint64_t difference = b - a;  // its trailing zeros are those of |b - a|
        if (difference == 0) break;
        const int zeros = std::countr_zero(difference);
        const std::uint64_t smaller = a < b ? a : b;
        b = (a < b ? difference : a - b) >> zeros;
        a = smaller;
    }
    return a << shift;
}
