#include "kavril/numbers/prime_factors.h"

#include <algorithm>
#include <bit>

#include "kavril/numbers/montgomery.h"

namespace {

using montgomery::u64;

// Numbers below this squared that survive trial division are prime.
constexpr u64 trial_limit = 211;

u64 gcd(u64 a, u64 b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    do {
        b >>= std::countr_zero(b);
        if (a > b) std::swap(a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}

// Strong probable-prime test of odd n > 2 to one base.
bool strong_probable_prime(const montgomery::modulus& m, u64 base) {
    base %= m.n;
    if (base == 0) return true;
    const u64 n_minus_1 = m.n - 1;
    const int s = std::countr_zero(n_minus_1);
    const u64 minus_one = montgomery::sub(m, 0, m.one);
    u64 x = montgomery::power(m, montgomery::to_form(m, base), n_minus_1 >> s);
    if (x == m.one || x == minus_one) return true;
    for (int i = 1; i < s; ++i) {
        x = montgomery::mul(m, x, x);
        if (x == minus_one) return true;
        if (x == m.one) return false;
    }
    return false;
}

// One nontrivial factor of the odd composite n, or 0 when stopped.
u64 rho(u64 n, work_progress progress, void* context) {
    const montgomery::modulus m = montgomery::make(n);
    constexpr u64 batch = 128;
    for (u64 c = m.one;; c = montgomery::add(m, c, m.one)) {
        const auto f = [&](u64 v) { return montgomery::add(m, montgomery::mul(m, v, v), c); };
        u64 y = montgomery::add(m, m.one, m.one);
        u64 x = y, saved = y, product = m.one, g = 1;
        for (u64 r = 1; g == 1; r *= 2) {
            x = y;
            for (u64 i = 0; i < r; ++i) y = f(y);
            for (u64 k = 0; k < r && g == 1; k += batch) {
                if (progress != nullptr && !progress(n, context)) return 0;
                saved = y;
                const u64 steps = std::min(batch, r - k);
                for (u64 i = 0; i < steps; ++i) {
                    y = f(y);
                    product = montgomery::mul(m, product, x > y ? x - y : y - x);
                }
                g = gcd(product, n);
            }
        }
        if (g == n) {  // the batch overshot: redo it one step at a time
            do {
                saved = f(saved);
                g = gcd(x > saved ? x - saved : saved - x, n);
            } while (g == 1);
        }
        if (g != n) return g;
    }
}

struct collector {
    u64 found[64];  // primes with repetition; a 64-bit number has at most 63
    int count = 0;
    void add(u64 p, int times) {
        for (int i = 0; i < times; ++i) found[count++] = p;
    }
};

}  // namespace

bool is_prime(u64 n) {
    if (n < 2) return false;
    for (u64 p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    if (n < 41 * 41) return true;
    // These seven bases decide every n below 2^64.
    const montgomery::modulus m = montgomery::make(n);
    for (u64 base : {2u, 325u, 9375u, 28178u, 450775u, 9780504u, 1795265022u})
        if (!strong_probable_prime(m, base)) return false;
    return true;
}

bool factor(u64 n, prime_factorization& result, work_progress progress, void* context) {
    collector primes;
    if (n >= 2) {
        const int twos = std::countr_zero(n);
        primes.add(2, twos);
        n >>= twos;
    }
    u64 d = 3;
    for (; d < trial_limit && d * d <= n; d += 2) {
        if (progress != nullptr && !progress(d, context)) return false;
        int times = 0;
        while (n % d == 0) {
            n /= d;
            ++times;
        }
        primes.add(d, times);
    }
    // What is left is 1, a prime, or a product of primes above the trial limit.
    u64 pending[64];
    int npending = 0;
    if (n > 1) pending[npending++] = n;
    while (npending > 0) {
        const u64 m = pending[--npending];
        if (m < trial_limit * trial_limit || is_prime(m)) {
            primes.add(m, 1);
            continue;
        }
        if (progress != nullptr && !progress(m, context)) return false;
        const u64 f = rho(m, progress, context);
        if (f == 0) return false;
        pending[npending++] = f;
        pending[npending++] = m / f;
    }
    std::sort(primes.found, primes.found + primes.count);
    result.count = 0;
    for (int i = 0; i < primes.count; ++i) {
        if (result.count > 0 && result.primes[result.count - 1] == primes.found[i]) {
            ++result.exponents[result.count - 1];
        } else {
            result.primes[result.count] = primes.found[i];
            result.exponents[result.count] = 1;
            ++result.count;
        }
    }
    return true;
}
