// Exact factorization of 64-bit numbers: trial division by the primes below
// 1024 (256 on DOS), an exact primality test, Pollard-Brent rho for small cofactors and
// elliptic curves for large ones. The primes and exponents are those that
// trial division up to the square root gives, found in microseconds instead
// of minutes.
#pragma once

#include <cstdint>

#include "kavril/numbers/primality.h"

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

// Fills `result` with the factorization of n (nothing for 0 and 1).
// Returns false when `progress` stopped the work (`result` is then unset).
bool factor(std::uint64_t n, prime_factorization& result, work_progress progress = nullptr,
            void* context = nullptr);
