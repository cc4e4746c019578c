#include "kavril/numbers/prime_factors.h"

#include <algorithm>
#include <utility>
#include <bit>
#include <cmath>

#include "kavril/numbers/binary_gcd.h"
#include "kavril/numbers/build_target.h"
#include "kavril/numbers/ecm.h"
#include "kavril/numbers/montgomery.h"
#include "kavril/numbers/primality.h"
#include "kavril/numbers/small_primes.h"

namespace {

using montgomery::u64;

// Up to 2^rho_bits a number without small factors is split by Pollard-Brent
// rho, above it by elliptic curves.
constexpr int rho_bits = 40;

// Trial divisors are reported to `progress` every this many primes.
constexpr int primes_between_reports = 32;

// The same, the short way for the 16-bit build: Floyd's cycle finding with
// a greatest common divisor at every step (its numbers are below 2^40).
u64 compact_rho(u64 n, work_progress progress, void* context) {
    const montgomery::modulus m = montgomery::make(n);
    for (u64 c = m.one;; c = montgomery::add(m, c, m.one)) {
        const auto f = [&](u64 v) { return montgomery::add(m, montgomery::mul(m, v, v), c); };
        u64 x = 0, y = 0, g = 1;
        for (int i = 1; g == 1; ++i) {
            if (i % 64 == 0 && progress != nullptr && !progress(n, context)) return 0;
            x = f(x);
            y = f(f(y));
            g = binary_gcd(x > y ? x - y : y - x, n);
        }
        if (g != n) return g;
    }
}

// One nontrivial factor of the odd composite n (below 2^rho_bits), or 0
// when stopped. The walk's arithmetic keeps its values below 2n
// (montgomery.h), whose differences are as good as |x - y| for the GCD.
u64 rho(u64 n, work_progress progress, void* context) {
    if constexpr (small_code) return compact_rho(n, progress, context);
    static_assert(rho_bits <= 62);
    const montgomery::modulus exact = montgomery::make(n);
    const auto m = montgomery::make_redundant<montgomery::below_2_62>(exact);
    constexpr u64 batch = 128;
    for (u64 c = exact.one;; c = montgomery::add(exact, c, exact.one)) {
        const auto f = [&](u64 v) { return montgomery::add(m, montgomery::mul(m, v, v), c); };
        u64 y = montgomery::add(exact, exact.one, exact.one);
        u64 x = y, saved = y, product = exact.one, g = 1;
        for (u64 r = 1; g == 1; r *= 2) {
            x = y;
            for (u64 i = 0; i < r; ++i) y = f(y);
            for (u64 k = 0; k < r && g == 1; k += batch) {
                if (progress != nullptr && !progress(n, context)) return 0;
                saved = y;
                const u64 steps = std::min(batch, r - k);
                for (u64 i = 0; i < steps; ++i) {
                    y = f(y);
                    product = montgomery::mul(m, product, montgomery::sub(m, x, y));
                }
                g = binary_gcd(product, n);
            }
        }
        if (g == n) {  // the batch overshot: redo it one step at a time
            do {
                saved = f(saved);
                g = binary_gcd(montgomery::sub(m, x, saved), n);
            } while (g == 1);
        }
        if (g != n) return g;
    }
}

// r with r^power = n for an odd power of 3 to 7, or 0. Every prime factor
// of n is at least small_primes::limit (2^8), so a power above 7 is above 2^64.
u64 odd_power_root(u64 n, int& power) {
    // r^power, or 0 when it is above n.
    const auto raised = [n](u64 r, int power) {
        u64 value = 1;
        for (int i = 0; i < power; ++i) {
            const montgomery::u128 p = montgomery::wide_product(value, r);
            if (p.high != 0 || p.low > n) return u64{0};
            value = p.low;
        }
        return value;
    };
    static_assert(small_code || small_primes::limit >= 1024);
    if constexpr (!small_code) {
        // Every prime factor is at least 2^10 here, so only a cube or a
        // fifth power fits; a root's estimate in doubles is within 1 of it.
        for (power = 3; power <= 5; power += 2) {
            const double estimate = power == 3 ? std::cbrt(static_cast<double>(n)) : std::pow(static_cast<double>(n), 0.2);
            const u64 r = static_cast<u64>(estimate + 0.5);
            for (u64 c = r - 1; c <= r + 1; ++c)
                if (raised(c, power) == n) return c;
        }
        return 0;
    }
    for (power = 3; power <= 7; power += 2) {
        // The largest r with r^power <= n, by halving the range.
        u64 low = 1, high = u64{1} << (64 / power + 1);
        while (low < high) {
            const u64 middle = (low + high + 1) / 2;
            if (raised(middle, power) == 0) high = middle - 1;
            else low = middle;
        }
        if (raised(low, power) == n) return low;
    }
    return 0;
}

struct collector {
    u64 found[64];  // primes with repetition; a 64-bit number has at most 63
    int count = 0;
    void add(u64 p, int times) {
        for (int i = 0; i < times; ++i) found[count++] = p;
    }
};

// Divides out every prime below small_primes::limit; returns the cofactor,
// or 0 when stopped.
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
    // What is left is 1, a prime, or a product of primes above the limit.
    constexpr u64 all_small_covered = static_cast<u64>(small_primes::limit) * small_primes::limit;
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
        if (root * root == m) {
            pending[npending++] = root;
            pending[npending++] = root;
            continue;
        }
        // Rho where it is faster, elliptic curves above. The curves need a
        // prime's power split first (rho splits one by itself), and are
        // no method for small numbers: their factors are so small that a
        // curve tends to meet all of them at once, curve after curve.
        const bool by_rho = 64 - std::countl_zero(m) <= rho_bits;
        int power = 0;
        if (const u64 base = by_rho ? 0 : odd_power_root(m, power); base != 0) {
            for (int i = 0; i < power; ++i) pending[npending++] = base;
            continue;
        }
        if (progress != nullptr && !progress(m, context)) return false;
        const u64 f = by_rho ? rho(m, progress, context) : ecm_factor(m, progress, context);
        if (f == 0) return false;
        pending[npending++] = f;
        pending[npending++] = m / f;
    }
    // At most 63 primes, mostly in order already: an insertion sort.
    for (int i = 1; i < primes.count; ++i)
        for (int j = i; j > 0 && primes.found[j - 1] > primes.found[j]; --j) std::swap(primes.found[j - 1], primes.found[j]);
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
