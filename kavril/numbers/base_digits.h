// A whole number's digits in any base from 2 to 65535, and the number that
// digits stand for, exactly in 64-bit integers.
#pragma once

#include <cstdint>

namespace numbers {

// 2^64 - 1 has 64 digits in base 2.
inline constexpr int max_base_digits = 64;

// The digits of n in `base` (at least 2), least significant first, into
// `digits`; returns how many (1 for 0: the digit 0).
int digits_in_base(std::uint64_t n, std::uint16_t base, std::uint16_t (&digits)[max_base_digits]);

// The number that `count` digits (least significant first) stand for in
// `base`, modulo 2^64: the check that digits give back their number.
std::uint64_t value_of_digits(const std::uint16_t* digits, int count, std::uint16_t base);

}  // namespace numbers
