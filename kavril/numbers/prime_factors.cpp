#include "kavril/numbers/prime_factors.h"

#include <algorithm>
#include <bit>

#include "kavril/numbers/binary_gcd.h"
#include "kavril/numbers/ecm.h"
#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/primality.h"
#include "kavril/numbers/small_primes.h"

namespace {

using montgomery::u64;

// Below 2^rho_bits a number without small factors is split by Pollard-Brent
// rho, above it by elliptic curves.
constexpr int rho_bits = 40;

// Trial divisors are reported to `progress` every this many primes.
constexpr int primes_between_reports = 32;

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
                g = binary_gcd(product, n);
            }
        }
        if (g == n) {  // the batch overshot: redo it one step at a time
            do {
                saved = f(saved);
                g = binary_gcd(x > saved ? x - saved : saved - x, n);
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

// Divides out every prime below 1024; returns the cofactor, or 0 when stopped.
u64 trial_division(u64 n, collector& primes, work_progress progress, void* context) {
    const int twos = std::countr_zero(n);
    primes.add(2, twos);
    n >>= twos;
    for (int i = 0; i < small_primes::count; ++i) {
        const u64 p = small_primes::primes.prime[i];
        if (p * p > n) break;
        if (i % primes_between_reports == 0 && progress != nullptr && !progress(p, context)) return 0;
        for (u64 q; (q = small_primes::exact_quotient(n, i)) != 0;) {
            n = q;
            primes.add(p, 1);
        }
    }
    return n;
}

}  // namespace

bool factor(u64 n, prime_factorization& result, work_progress progress, void* context) {
    collector primes;
    if (n >= 2) {
        n = trial_division(n, primes, progress, context);
        if (n == 0) return false;
    }
    // What is left is 1, a prime, or a product of primes above 1021.
    constexpr u64 all_small_covered = 1024ull * 1024ull;
    u64 pending[64];
    int npending = 0;
    if (n > 1) pending[npending++] = n;
    while (npending > 0) {
        const u64 m = pending[--npending];
        if (m < all_small_covered || is_prime_without_small_factors(m)) {
            primes.add(m, 1);
            continue;
        }
        const u64 root = integer_sqrt(m);
        u64 f = root;
        if (root * root != m) {
            if (progress != nullptr && !progress(m, context)) return false;
            f = 64 - std::countl_zero(m) <= rho_bits ? 1 : ecm_factor(m, progress, context);
            if (f == 1) f = rho(m, progress, context);
            if (f == 0) return false;
        }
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
