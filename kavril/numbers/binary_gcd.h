// The greatest common divisor of two 64-bit numbers without division.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "kavril/numbers/build_target.h"

NUMBERS_STEP std::uint64_t binary_gcd(std::uint64_t a, std::uint64_t b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    do {
        b >>= std::countr_zero(b);
        if (a > b) std::swap(a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}
