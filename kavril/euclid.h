// Euclidean division of signed whole numbers, exact in 64-bit integers,
// shared by the division tool and the GCD and LCM tool.
#pragma once

#include <cstdint>

#include "kavril/numbers/whole.h"

enum class division_status : std::uint8_t { done, by_zero, check_failed, cancelled };

// a = b x q + r with 0 <= r < |b|: prints the division line (texts 164/165)
// and returns r, with the quotient in *q. On a failure (cancelled entry,
// division by zero, a failed multiply-back check) prints its text (169,
// 166, 167), sets ERROR to 1 and returns 0. *status, when given, says how
// it went.
std::uint64_t divide_with_remainder(numbers::whole a, numbers::whole b, numbers::whole* q,
                                    division_status* status = nullptr);
