// Euclidean division of whole numbers of either sign, its multiply-back
// check and the least common multiple, all exact in 64-bit integers.
#pragma once

#include <cstdint>

#include "kavril/numbers/whole.h"

namespace numbers {

struct euclidean_quotient {
    whole quotient;
    std::uint64_t remainder;  // 0 <= remainder < |divisor|
};

// a = b x q + r with 0 <= r < |b|; b must not be 0. The quotient's
// magnitude never passes a's (or 1), so it always fits.
euclidean_quotient euclidean_divide(whole a, whole b);

// Whether q x b + r equals a exactly (the product is taken to 128 bits, so
// nothing wraps).
bool multiplies_back(whole a, whole b, whole q, std::uint64_t r);

// The least common multiple of a and b given their greatest common divisor
// g (0 when both are 0): |a| / g x |b|, or 0 when either is 0. False when
// it passes 2^64 - 1, with `lcm` then unset.
bool least_common_multiple(std::uint64_t a, std::uint64_t b, std::uint64_t g, std::uint64_t& lcm);

}  // namespace numbers
