// The divisors of a factorized number: how many, and all of them ascending.
#pragma once

#include <cstddef>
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

// The bytes of working memory that sort_divisors uses for `count` divisors
// to sort them by radix (0 in the 16-bit DOS build, which sorts in place).
std::size_t divisor_sort_scratch_bytes(std::int32_t count);

// Sorts `count` divisors ascending: by radix, 11 bits a pass, when given
// `scratch` of divisor_sort_scratch_bytes(count) bytes (aligned for
// 64-bit values); in place by a heap sort with compare_divisors when
// `scratch` is null (when the memory for it is not there).
void sort_divisors(std::uint64_t* list, std::int32_t count, void* scratch);
