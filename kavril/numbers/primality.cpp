#include "kavril/numbers/primality.h"

#include <bit>
#include <cmath>
#include <initializer_list>

#include "kavril/numbers/build_target.h"
#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/small_primes.h"

namespace {

using montgomery::u64;

// The Jacobi symbol (a / n) for odd n and a below 2^32: one 64-bit
// remainder, then 32-bit steps.
int jacobi(std::uint32_t a_small, u64 n_large) {
    int sign = 1;
    if (a_small == 0) return n_large == 1;
    int twos = std::countr_zero(a_small);
    std::uint32_t a = a_small >> twos;
    if ((twos & 1) && (n_large % 8 == 3 || n_large % 8 == 5)) sign = -sign;
    if (a % 4 == 3 && n_large % 4 == 3) sign = -sign;
    std::uint32_t n = a;
    a = static_cast<std::uint32_t>(n_large % a);
    while (a != 0) {
        twos = std::countr_zero(a);
        a >>= twos;
        if ((twos & 1) && (n % 8 == 3 || n % 8 == 5)) sign = -sign;
        if (a % 4 == 3 && n % 4 == 3) sign = -sign;
        const std::uint32_t t = a;
        a = n % a;
        n = t;
    }
    return n == 1 ? sign : 0;
}

// Both tests of an odd n that is not a square, with no small factor:
// the strong probable-prime test to base 2 (2^d, d odd, squared up to s - 1
// times; the powers of 2 are doublings between the squarings) and the
// extra strong Lucas test with Q = 1 and the least P >= 3 for which
// D = P^2 - 4 has (D / n) = -1 (V(k) and V(k + 1) along the bits of d',
// n + 1 = d' 2^s'). Their powerings run in one loop, so that the processor
// overlaps the two chains of multiplications. The powerings take the
// arithmetic form M (montgomery.h), whose sums and differences only feed
// products; the comparisons are made on residues. Each form's loop is a
// function of its own: inlined into the caller, the exact one ran a tenth
// slower.
template <class M>
[[gnu::noinline]] bool passes_both_tests(const M& arithmetic) {
    using montgomery::add;
    using montgomery::mul;
    using montgomery::sub;
    const montgomery::modulus& m = exact_of(arithmetic);
    const u64 n = m.n;
    std::uint32_t p = 3;
    for (;; ++p) {
        const int j = jacobi(p * p - 4, n);
        if (j == -1) break;
        if (j == 0) return false;  // n shares a factor with D (n is far above D)
    }
    const int s = std::countr_zero(n - 1);
    const u64 d = (n - 1) >> s;
    // n + 1 does not overflow: 2^64 - 1 is divisible by 3.
    const int lucas_s = std::countr_zero(n + 1);
    const u64 lucas_d = (n + 1) >> lucas_s;
    const u64 two = add(m, m.one, m.one);
    const u64 p_form = montgomery::to_form(m, p);
    const int top = 63 - std::countl_zero(d);  // the bit that x = 2 stands for
    const int lucas_bits = 64 - std::countl_zero(lucas_d);
    u64 x = two;
    u64 v = two, w = p_form;  // V(0), V(1)
    for (int bit = (top > lucas_bits ? top : lucas_bits) - 1; bit >= 0; --bit) {
        if (bit < top) {
            x = mul(arithmetic, x, x);
            if ((d >> bit) & 1) x = add(arithmetic, x, x);
        }
        if (bit < lucas_bits) {
            // V(2k) = V(k)^2 - 2, V(2k + 1) = V(k) V(k + 1) - P: on a 0,
            // w = V(2k + 1) and v = V(2k); on a 1 the roles swap, so that
            // v = V(2k + 1) and w = V(2k + 2).
            const bool one = (lucas_d >> bit) & 1;
            montgomery::swap_if(one, v, w);
            w = sub(arithmetic, mul(arithmetic, v, w), p_form);
            v = sub(arithmetic, mul(arithmetic, v, v), two);
            montgomery::swap_if(one, v, w);
        }
    }
    x = reduced(arithmetic, x);
    v = reduced(arithmetic, v);
    w = reduced(arithmetic, w);
    const u64 minus_one = n - m.one;
    bool strong = x == m.one || x == minus_one;
    for (int i = 1; i < s && !strong; ++i) {
        x = mul(m, x, x);
        if (x == m.one) return false;
        strong = x == minus_one;
    }
    if (!strong) return false;
    // U(d') = 0 exactly when 2 V(d' + 1) = P V(d').
    if ((v == two || v == n - two) && add(m, w, w) == mul(m, p_form, v)) return true;
    for (int r = 0; r < lucas_s - 1; ++r) {
        if (v == 0) return true;
        v = sub(m, mul(m, v, v), two);
    }
    return false;
}

// The strong probable-prime test of odd n to one base (a base that n
// divides counts as passed); these seven bases decide every n below 2^64.
bool strong_probable_prime(const montgomery::modulus& m, u64 base) {
    using montgomery::mul;
    base %= m.n;
    if (base == 0) return true;
    const int s = std::countr_zero(m.n - 1);
    const u64 minus_one = m.n - m.one;
    const u64 base_form = montgomery::to_form(m, base);
    u64 x = m.one;
    for (u64 d = (m.n - 1) >> s, power = base_form; d != 0; d >>= 1, power = mul(m, power, power))
        if (d & 1) x = mul(m, x, power);
    if (x == m.one || x == minus_one) return true;
    for (int i = 1; i < s; ++i) {
        x = mul(m, x, x);
        if (x == minus_one) return true;
    }
    return false;
}

}  // namespace

// One copy: the factorization and its screens both call it.
[[gnu::noinline]] u64 integer_sqrt(u64 n) {
    if constexpr (small_code) {
        // Bit by bit from the top: a 32 x 32-bit product and a compare each,
        // the fewest bytes on a 16-bit processor.
        std::uint32_t root = 0;
        for (std::uint32_t bit = 0x80000000u; bit != 0; bit >>= 1)
            if (const std::uint32_t t = root | bit; u64{t} * t <= n) root = t;
        return root;
    }
    u64 r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
    if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
    while (r * r > n) --r;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
    return r;
}

bool is_prime_without_small_factors(u64 n) {
    if constexpr (small_code) {
        // Fewer bytes, more multiplications: seven strong tests.
        const montgomery::modulus m = montgomery::make(n);
        for (const std::uint32_t base : {2u, 325u, 9375u, 28178u, 450775u, 9780504u, 1795265022u})
            if (!strong_probable_prime(m, base)) return false;
        return true;
    }
    const u64 r = integer_sqrt(n);
    if (r * r == n) return false;
    return montgomery::in_fastest_form(montgomery::make(n),
                                       [](const auto& arithmetic) { return passes_both_tests(arithmetic); });
}

bool is_prime(u64 n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (int i = 0; i < small_primes::count; ++i) {
        const u64 p = small_primes::primes.prime[i];
        if (p * p > n) return true;
        if (small_primes::exact_quotient(n, i) != 0) return n == p;
    }
    return is_prime_without_small_factors(n);
}
