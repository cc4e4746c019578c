#include "kavril/numbers/primality.h"

#include <bit>
#include <cmath>

#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/small_primes.h"

namespace {

using montgomery::u64;

// Strong probable prime to base 2: 2^d, d odd, squared up to s - 1 times.
// The powers of 2 are doublings (additions) between the squarings.
bool strong_probable_prime_base_2(const montgomery::modulus& m) {
    const u64 n_minus_1 = m.n - 1;
    const int s = std::countr_zero(n_minus_1);
    const u64 d = n_minus_1 >> s;
    const u64 minus_one = m.n - m.one;
    int bit = 63 - std::countl_zero(d);
    u64 x = montgomery::add(m, m.one, m.one);
    while (--bit >= 0) {
        x = montgomery::mul(m, x, x);
        if ((d >> bit) & 1) x = montgomery::add(m, x, x);
    }
    if (x == m.one || x == minus_one) return true;
    for (int i = 1; i < s; ++i) {
        x = montgomery::mul(m, x, x);
        if (x == minus_one) return true;
        if (x == m.one) return false;
    }
    return false;
}

// The Jacobi symbol (a / n) for odd n.
int jacobi(u64 a, u64 n) {
    int sign = 1;
    a %= n;
    while (a != 0) {
        const int twos = std::countr_zero(a);
        a >>= twos;
        if ((twos & 1) && (n % 8 == 3 || n % 8 == 5)) sign = -sign;
        if (a % 4 == 3 && n % 4 == 3) sign = -sign;
        const u64 t = a;
        a = n % a;
        n = t;
    }
    return n == 1 ? sign : 0;
}

// The extra strong Lucas test with Q = 1 and the least P >= 3 for which
// D = P^2 - 4 has (D / n) = -1. n odd, not a square, above P^2.
bool extra_strong_lucas_probable_prime(const montgomery::modulus& m) {
    const u64 n = m.n;
    u64 p = 3;
    for (;; ++p) {
        const int j = jacobi(p * p - 4, n);
        if (j == -1) break;
        if (j == 0) return false;  // n shares a factor with D (n is far above D)
    }
    // n + 1 = d x 2^s; n = 2^64 - 1 is divisible by 3 and never reaches here.
    const u64 n_plus_1 = n + 1;
    const int s = std::countr_zero(n_plus_1);
    const u64 d = n_plus_1 >> s;
    const u64 two = montgomery::add(m, m.one, m.one);
    const u64 p_form = montgomery::to_form(m, p);
    // V(k) and V(k + 1) along the bits of d: V(2k) = V(k)^2 - 2,
    // V(2k + 1) = V(k) V(k + 1) - P.
    u64 v = two, w = p_form;
    for (int bit = 63 - std::countl_zero(d); bit >= 0; --bit) {
        const u64 cross = montgomery::sub(m, montgomery::mul(m, v, w), p_form);
        if ((d >> bit) & 1) {
            v = cross;
            w = montgomery::sub(m, montgomery::mul(m, w, w), two);
        } else {
            w = cross;
            v = montgomery::sub(m, montgomery::mul(m, v, v), two);
        }
    }
    // U(d) = 0 exactly when 2 V(d + 1) = P V(d).
    const u64 minus_two = n - two;
    if (v == two || v == minus_two) {
        if (montgomery::add(m, w, w) == montgomery::mul(m, p_form, v)) return true;
    }
    for (int r = 0; r < s - 1; ++r) {
        if (v == 0) return true;
        v = montgomery::sub(m, montgomery::mul(m, v, v), two);
    }
    return false;
}

}  // namespace

u64 integer_sqrt(u64 n) {
    u64 r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
    if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
    while (r * r > n) --r;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
    return r;
}

bool is_prime_without_small_factors(u64 n) {
    const montgomery::modulus m = montgomery::make(n);
    if (!strong_probable_prime_base_2(m)) return false;
    const u64 r = integer_sqrt(n);
    if (r * r == n) return false;
    return extra_strong_lucas_probable_prime(m);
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
