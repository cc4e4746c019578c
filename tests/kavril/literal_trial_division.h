// The factorization by trial division up to the square root, in long
// double, step for step as the tool's screens describe it: the reference
// that the fast exact methods are held against.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

struct trial_division_result {
    bool prime = false;             // stage 1 reported the number prime
    long double smallest = 0;       // stage 1's divisor when not prime
    std::vector<long double> primes;  // stage 2, in the order found
    std::vector<int> exponents;
};


inline bool whole(long double x) {
    long double integer = 0;
    return std::modf(x, &integer) == 0;
}

// N from 2 up (0 and 1 have no sound answer from this method).
inline trial_division_result literal_trial_division(long double n) {
    trial_division_result result;
    // Stage 1.
    long double work = n, d = 2, q = 0;
    int step = 1;
    while (d * d <= work) {
        if (whole(work / d)) {
            result.smallest = d;
            q = work / d;
            break;
        }
        d = d + step;
        step = 2;
    }
    if (!whole(work / d) || d == work) {
        result.prime = true;
        return result;
    }
    (void)q;
    // Stage 2, from where stage 1 stopped.
    long double lastprime = 0;
    while (!(work < d)) {
        if (whole(work / d)) {
            work = work / d;
            if (d == lastprime) {
                ++result.exponents.back();
            } else {
                result.primes.push_back(d);
                result.exponents.push_back(1);
                lastprime = d;
            }
        } else {
            d = d + step;
            step = 2;
            if (d * d > work) d = work;
        }
    }
    return result;
}

}  // namespace reference
