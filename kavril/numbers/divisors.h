// The divisors of a factorized number: how many, and all of them ascending.
#pragma once

#include <cstdint>

#include "kavril/numbers/prime_factors.h"

// The product of (exponent + 1): at most 161,280 for a number below 2^64.
std::int32_t divisor_count(const prime_factorization& f);

// Writes the divisor_count(f) divisors into `out` in generation order: the
// powers of the first prime, then each further prime's powers times every
// divisor so far.
void generate_divisors(const prime_factorization& f, std::uint64_t* out);

// The order of the divisor list: -1, 0 or 1 as *a is below, equal to or above *b.
int compare_divisors(const std::uint64_t* a, const std::uint64_t* b);

// Sorts `count` divisors ascending with compare_divisors.
void sort_divisors(std::uint64_t* list, std::int32_t count);
