// Whole numbers of either sign as the number tools take them: a 64-bit
// magnitude and a sign, so that every number of up to 19 digits (and every
// magnitude up to 2^64 - 1) is exact, with no floating point anywhere.
#pragma once

#include <cstdint>

namespace numbers {

struct whole {
    std::uint64_t magnitude;
    bool negative;  // never set for 0
};

// A sign and magnitude with the sign of 0 dropped.
constexpr whole make_whole(std::uint64_t magnitude, bool negative) { return {magnitude, negative && magnitude != 0}; }

// The most characters decimal_text writes: a sign, 20 digits and the NUL.
inline constexpr int decimal_size = 22;

// `w` in decimal ("-" before a negative one) into `out`; returns `out`.
char* decimal_text(whole w, char (&out)[decimal_size]);

}  // namespace numbers
