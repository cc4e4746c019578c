// The factorization as the tool did it before elliptic curves: trial
// division by the odd numbers below 211, the Miller-Rabin test with the
// seven bases that decide every 64-bit number, and Pollard-Brent rho for
// what is left. Plain 128-bit remainders instead of Montgomery arithmetic,
// so that it shares no code with the engine it checks. Host tests only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace reference {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

inline u64 mul_mod(u64 a, u64 b, u64 n) { return static_cast<u64>(static_cast<u128>(a) * b % n); }

inline u64 pow_mod(u64 base, u64 exponent, u64 n) {
    u64 result = 1 % n;
    for (base %= n; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = mul_mod(result, base, n);
        base = mul_mod(base, base, n);
    }
    return result;
}

inline bool miller_rabin_prime(u64 n) {
    if (n < 2) return false;
    for (u64 p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    u64 d = n - 1;
    int s = 0;
    for (; d % 2 == 0; d /= 2) ++s;
    for (u64 base : {2ull, 325ull, 9375ull, 28178ull, 450775ull, 9780504ull, 1795265022ull}) {
        u64 x = pow_mod(base, d, n);
        if (base % n == 0 || x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int i = 1; i < s && composite; ++i) {
            x = mul_mod(x, x, n);
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

// A nontrivial factor of the odd composite n.
inline u64 brent_rho(u64 n) {
    for (u64 c = 1;; ++c) {
        u64 y = 2, x = 2, g = 1, q = 1, saved = 2;
        const auto f = [&](u64 v) { return (mul_mod(v, v, n) + c) % n; };
        for (u64 r = 1; g == 1; r *= 2) {
            x = y;
            for (u64 i = 0; i < r; ++i) y = f(y);
            for (u64 k = 0; k < r && g == 1; k += 64) {
                saved = y;
                for (u64 i = 0; i < std::min<u64>(64, r - k); ++i) {
                    y = f(y);
                    q = mul_mod(q, x > y ? x - y : y - x, n);
                }
                g = std::gcd(q, n);
            }
        }
        if (g == n) {
            do {
                saved = f(saved);
                g = std::gcd(x > saved ? x - saved : saved - x, n);
            } while (g == 1);
        }
        if (g != n) return g;
    }
}

// The primes of n with repetition, ascending (nothing for 0 and 1).
inline std::vector<u64> rho_factorization(u64 n) {
    std::vector<u64> primes;
    if (n < 2) return primes;
    for (; n % 2 == 0; n /= 2) primes.push_back(2);
    for (u64 d = 3; d < 211 && d * d <= n; d += 2)
        for (; n % d == 0; n /= d) primes.push_back(d);
    std::vector<u64> pending;
    if (n > 1) pending.push_back(n);
    while (!pending.empty()) {
        const u64 m = pending.back();
        pending.pop_back();
        if (miller_rabin_prime(m)) {
            primes.push_back(m);
            continue;
        }
        const u64 f = brent_rho(m);
        pending.push_back(f);
        pending.push_back(m / f);
    }
    std::sort(primes.begin(), primes.end());
    return primes;
}

}  // namespace reference
