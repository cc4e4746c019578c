// Elliptic-curve factoring for odd composite 64-bit numbers: Montgomery
// curves (on hosts a list of curves of torsion Z/2 x Z/8 first, ecm_curves.h,
// then Suyama's family) in X:Z coordinates with Montgomery arithmetic,
// a stage 1 over every prime power up to B1 and a stage 2 that meets each
// prime up to B2 in a baby-step giant-step pairing. The bounds grow with
// the number, tuned for factors of up to 32 bits; on hosts a small first
// curve looks for the small factors that most numbers have, the later
// curves run two at a time, and n below 2^62 or 2^60 takes arithmetic
// with fewer corrections (montgomery.h).
#pragma once

#include <cstdint>

#include "kavril/numbers/prime_factors.h"

// A factor 1 < f < n of the odd composite n above 2^40, which has no prime
// factor below small_primes::limit and is not a prime's power (on such a
// power, or on a small n, a curve can meet every prime factor at once,
// curve after curve); 0 when `progress` stopped the work. `progress` is
// called with n before every curve (or pair of curves) and every 64 bits
// of stage 1.
std::uint64_t ecm_factor(std::uint64_t n, work_progress progress, void* context);
