// The odd primes below 2^10 (2^8 in the 16-bit build, whose code has a byte
// budget) as a table built by the compiler, each with its inverse modulo
// 2^64: p divides n exactly when n x inverse, the quotient, times p does
// not overflow (is at most (2^64 - 1) / p), so trial division needs no
// division at all.
#pragma once

#include <cstdint>

#include "kavril/numbers/build_target.h"

namespace small_primes {

// Trial division covers every prime below this.
inline constexpr std::uint32_t limit = small_code ? 256 : 1024;

constexpr int odd_primes_below(std::uint32_t n) {
    int count = 0;
    for (std::uint32_t q = 3; q < n; q += 2) {
        bool prime = true;
        for (std::uint32_t d = 3; d * d <= q && prime; d += 2) prime = q % d != 0;
        count += prime;
    }
    return count;
}

inline constexpr int count = odd_primes_below(limit);

// p^-1 modulo 2^64 for odd p, by Newton's iteration: 3, 6, 12, 24, 48, 96 good bits.
constexpr std::uint64_t inverse_of(std::uint64_t p) {
    std::uint64_t inverse = p;
    for (int i = 0; i < 5; ++i) inverse *= 2 - p * inverse;
    return inverse;
}

// The 16-bit build works the inverses out as it goes (ten multiplications
// a prime) instead of holding them.
struct table {
    std::uint64_t inverse[small_code ? 1 : count];
    std::uint64_t most_quotient[small_code ? 1 : count];  // (2^64 - 1) / p
    std::uint16_t prime[count];
};

constexpr table make_table() {
    table t{};
    bool composite[limit] = {};
    int k = 0;
    for (std::uint32_t p = 3; p < limit; p += 2) {
        if (composite[p]) continue;
        for (std::uint32_t m = p * p; m < limit; m += 2 * p) composite[m] = true;
        if constexpr (!small_code) {
            t.inverse[k] = inverse_of(p);
            t.most_quotient[k] = ~std::uint64_t{0} / p;
        }
        t.prime[k] = static_cast<std::uint16_t>(p);
        ++k;
    }
    return t;
}

inline constexpr table primes = make_table();

// n / p when p divides n (exact division by the inverse), else 0.
constexpr std::uint64_t exact_quotient(std::uint64_t n, int index) {
    if constexpr (!small_code) {
        const std::uint64_t q = n * primes.inverse[index];
        return q <= primes.most_quotient[index] ? q : 0;
    }
    const std::uint64_t p = primes.prime[index];
    const std::uint64_t q = n * inverse_of(p);
    // q x p below 2^64, from q's halves (p has at most 10 bits)
    const std::uint64_t high = ((q >> 32) * p + (((q & 0xFFFFFFFFu) * p) >> 32)) >> 32;
    return high == 0 ? q : 0;
}

}  // namespace small_primes
