// The odd primes below 2^10 as a table built by the compiler, each with its
// inverse modulo 2^64: p divides n exactly when n x inverse, the quotient,
// times p does not overflow, so trial division needs no division at all.
#pragma once

#include <cstdint>

namespace small_primes {

inline constexpr std::uint32_t limit = 1024;  // trial division covers every prime below this
inline constexpr int count = 171;               // odd primes below `limit`

struct table {
    std::uint64_t inverse[count];
    std::uint16_t prime[count];
};

constexpr table make_table() {
    table t{};
    bool composite[limit] = {};
    int k = 0;
    for (std::uint32_t p = 3; p < limit; p += 2) {
        if (composite[p]) continue;
        for (std::uint32_t m = p * p; m < limit; m += 2 * p) composite[m] = true;
        std::uint64_t inverse = p;  // Newton's iteration: 3, 6, 12, 24, 48, 96 good bits
        for (int i = 0; i < 5; ++i) inverse *= 2 - p * inverse;
        t.inverse[k] = inverse;
        t.prime[k] = static_cast<std::uint16_t>(p);
        ++k;
    }
    return t;
}

inline constexpr table primes = make_table();

// n / p when p divides n (exact division by the inverse), else 0.
constexpr std::uint64_t exact_quotient(std::uint64_t n, int index) {
    const std::uint64_t q = n * primes.inverse[index];
    const std::uint64_t p = primes.prime[index];
    // q x p below 2^64, from q's halves (p has 10 bits)
    const std::uint64_t high = ((q >> 32) * p + (((q & 0xFFFFFFFFu) * p) >> 32)) >> 32;
    return high == 0 ? q : 0;
}

}  // namespace small_primes
