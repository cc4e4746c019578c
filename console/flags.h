// The shared flags: one 16-bit signed global each, per program. Each program
// links the set with its own initial values (flags_<program>.cpp).
#pragma once

#include <cstdint>

// 1 after an input routine was left with a cancel key, 0 after it completed.
extern std::int16_t ERROR;
// Nonzero: number() accepts a leading minus sign.
extern std::int16_t useofoperator;
// Alpha mode of string(): 1 = the main-row digit keys type letters.
extern std::int16_t ALPHA_M;
// Case mode of string(): 1 = upper-case letters are stored in lower case.
extern std::int16_t nshift_m;
// 1 when the program runs on the calculator's 21-column screen.
extern std::int16_t CASIO;
