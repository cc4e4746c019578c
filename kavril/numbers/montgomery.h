// Multiplication modulo an odd 64-bit n in Montgomery form (R = 2^64).
//
// The 64 x 64 -> 128-bit products are built from 32-bit halves, so the
// code needs no 128-bit integer type (the 16-bit DOS build has none);
// where the compiler has one, `wide_product` uses it instead, and the tests
// hold both forms against each other.
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "kavril/numbers/build_target.h"

namespace montgomery {

using u64 = std::uint64_t;

struct u128 {
    u64 high, low;
};

// The full product from 32-bit halves.
NUMBERS_STEP u128 halves_product(u64 a, u64 b) {
    const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const u64 b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

inline u128 wide_product(u64 a, u64 b) {
#if defined(__SIZEOF_INT128__) && !defined(KAVRIL_PORTABLE_PRODUCT)
    __extension__ typedef unsigned __int128 u128_native;
    const u128_native p = static_cast<u128_native>(a) * b;
    return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
    return halves_product(a, b);
#endif
}

// Arithmetic modulo one odd n > 1; values in Montgomery form are x * R mod n.
struct modulus {
    u64 n;
    u64 inverse;  // n^-1 mod 2^64
    u64 one;      // R mod n
    u64 r2;       // R^2 mod n
};

// n when `borrow`, else 0: the corrections below are masks, not branches,
// which the processor could not predict on values that look random.
inline u64 n_if(const modulus& m, bool borrow) { return m.n & (0 - static_cast<u64>(borrow)); }

// For a, b < n: a + b - n, plus n back when a + b < n (a < n - b).
NUMBERS_STEP u64 add(const modulus& m, u64 a, u64 b) {
    const u64 n_minus_b = m.n - b;
    return a - n_minus_b + n_if(m, a < n_minus_b);
}

NUMBERS_STEP u64 sub(const modulus& m, u64 a, u64 b) { return a - b + n_if(m, a < b); }

// (high:low) / R mod n, for high < n.
NUMBERS_STEP u64 reduce(const modulus& m, u64 high, u64 low) {
    const u64 q = low * m.inverse;
    const u64 qn_high = wide_product(q, m.n).high;
    return high - qn_high + n_if(m, high < qn_high);
}

NUMBERS_STEP u64 mul(const modulus& m, u64 a, u64 b) {
    const u128 p = wide_product(a, b);
    return reduce(m, p.high, p.low);
}

NUMBERS_STEP modulus make(u64 n) {
    modulus m{n, n, 0, 0};
    for (int i = 0; i < 5; ++i) m.inverse *= 2 - n * m.inverse;  // Newton: 3 -> 96 good bits
    m.one = (0 - n) % n;
#if defined(__SIZEOF_INT128__) && !defined(KAVRIL_PORTABLE_PRODUCT)
    // One division of R (R mod n) by n: the compiler's 128-bit remainder
    // with a high word below n is a single instruction's work.
    __extension__ typedef unsigned __int128 u128_native;
    m.r2 = static_cast<u64>((static_cast<u128_native>(m.one) << 64) % n);
#else
    // 64 doublings of R mod n.
    u64 r2 = m.one;
    for (int i = 0; i < 64; ++i) r2 = add(m, r2, r2);
    m.r2 = r2;
#endif
    return m;
}

NUMBERS_STEP u64 to_form(const modulus& m, u64 x) { return mul(m, x % m.n, m.r2); }

// Two faster forms for smaller n, whose values are congruent to the exact
// ones but not always below n (a value's residue is `reduced`). A product's
// Montgomery reduction, high - (q n)_high, lies between -n and n; when the
// product is below n R it needs no correction but + n, giving a value below 2n.
//
// For n below 2^62 every value is below 2n: a product of two is below
// 4n^2 < n R, and sums and differences are brought back below 2n.
struct below_2_62 {
    modulus exact;
    u64 twice_n;
};

// For n below 2^60 sums and differences are not brought back at all (they
// are below 4n): they only ever feed a product, and a product of two
// factors below 4n is below 16 n^2 < n R.
struct below_2_60 {
    modulus exact;
    u64 twice_n;
};

template <class M>
concept redundant_form = std::same_as<M, below_2_62> || std::same_as<M, below_2_60>;

template <redundant_form Redundant>
Redundant make_redundant(const modulus& exact) {
    return {exact, 2 * exact.n};
}

template <redundant_form Redundant>
NUMBERS_STEP u64 mul(const Redundant& m, u64 a, u64 b) {
    const u128 p = wide_product(a, b);
    const u64 q = p.low * m.exact.inverse;
    return p.high + m.exact.n - wide_product(q, m.exact.n).high;
}

NUMBERS_STEP u64 add(const below_2_62& m, u64 a, u64 b) {
    const u64 sum = a + b;
    return sum >= m.twice_n ? sum - m.twice_n : sum;
}
NUMBERS_STEP u64 sub(const below_2_62& m, u64 a, u64 b) {
    const u64 difference = a - b;
    return a < b ? difference + m.twice_n : difference;
}
NUMBERS_STEP u64 add(const below_2_60&, u64 a, u64 b) { return a + b; }
NUMBERS_STEP u64 sub(const below_2_60& m, u64 a, u64 b) { return a - b + m.twice_n; }

// The residue below n of a value (below 4n).
inline u64 reduced(const modulus&, u64 x) { return x; }
template <redundant_form Redundant>
NUMBERS_STEP u64 reduced(const Redundant& m, u64 x) {
    for (int i = 0; i < 3 && x >= m.exact.n; ++i) x -= m.exact.n;
    return x;
}

inline const modulus& exact_of(const modulus& m) { return m; }
template <redundant_form Redundant>
NUMBERS_STEP const modulus& exact_of(const Redundant& m) {
    return m.exact;
}

// `work(arithmetic)` in the fastest form that n allows; the 16-bit build has
// the exact one alone, for its bytes.
template <class Work>
auto in_fastest_form(const modulus& m, Work work) {
    if constexpr (!small_code) {
        if (m.n < u64{1} << 60) return work(make_redundant<below_2_60>(m));
        if (m.n < u64{1} << 62) return work(make_redundant<below_2_62>(m));
    }
    return work(m);
}

// `when ? if_true : if_false` by a conditional move on x86-64, whose result
// waits for one instruction and never for a branch the processor could
// not predict (the compiler may choose either for a plain `?:`).
NUMBERS_HOT u64 selected(bool when, u64 if_true, u64 if_false) {
#if defined(__x86_64__) && !defined(KAVRIL_PORTABLE_PRODUCT)
    u64 result = if_false;
    __asm__("test %1, %1\n\tcmovnz %2, %0" : "+r"(result) : "r"(static_cast<u64>(when)), "r"(if_true) : "cc");
    return result;
#else
    const u64 mask = 0 - static_cast<u64>(when);
    return (if_true & mask) | (if_false & ~mask);
#endif
}

// Swaps a and b when `swap`, without a branch (on hosts).
NUMBERS_HOT void swap_if(bool swap, u64& a, u64& b) {
    if constexpr (small_code) {
        if (swap) std::swap(a, b);
        return;
    }
    const u64 old_a = a;
    a = selected(swap, b, a);
    b = selected(swap, old_a, b);
}

}  // namespace montgomery
