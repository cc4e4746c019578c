// Exact factorization of 64-bit numbers: trial division by small numbers,
// a deterministic Miller-Rabin test, and Pollard-Brent rho for what is left.
// The primes and exponents are those that trial division up to the square
// root gives, found in microseconds instead of minutes.
#pragma once

#include <cstdint>

// A number below 2^64 has at most 15 distinct primes.
inline constexpr int max_distinct_primes = 15;

struct prime_factorization {
    std::uint64_t primes[max_distinct_primes];  // ascending
    std::uint8_t exponents[max_distinct_primes];
    int count;  // 0 for 0 and 1
};

// Called now and then during the work with the divisor being tried or the
// number being worked on; returning false stops the work.
using work_progress = bool (*)(std::uint64_t value, void* context);

// Primality, exactly, for every 64-bit n.
bool is_prime(std::uint64_t n);

// Fills `result` with the factorization of n (nothing for 0 and 1).
// Returns false when `progress` stopped the work (`result` is then unset).
bool factor(std::uint64_t n, prime_factorization& result, work_progress progress = nullptr,
            void* context = nullptr);
