// Exact primality of 64-bit numbers: a strong probable-prime test to base 2
// followed by an extra strong Lucas test. No composite below 2^64 passes
// both, so the answer is exact for every 64-bit number, and a prime costs
// about as much as three strong tests instead of seven. (The 16-bit DOS
// build, for its bytes, does the seven strong tests with the bases that
// decide every 64-bit number.)
#pragma once

#include <cstdint>

// Primality, exactly, for every 64-bit n.
bool is_prime(std::uint64_t n);

// The same for an odd n above small_primes::limit^2 that has no prime
// factor below that limit (what trial division leaves): skips the small checks.
bool is_prime_without_small_factors(std::uint64_t n);

// The integer square root: the largest r with r x r <= n.
std::uint64_t integer_sqrt(std::uint64_t n);
