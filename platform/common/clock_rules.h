// What DOS accepts for its clock: dates from 1980 to 2099 that exist, and
// times of day up to 23:59:59.99. Anything else it refuses, silently.
#pragma once

#include "platform/dos.h"

namespace dos::detail {

bool clock_accepts(const date& d);
bool clock_accepts(const time& t);

}  // namespace dos::detail
