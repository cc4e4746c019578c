// In place of the host's clock setter (platform/host/system_clock.cpp),
// which these tests never link: they can never set the host's clock, and
// see every call that would have.
#pragma once

#include <time.h>

#include <vector>

namespace system_clock_stand_in {

extern bool root;                  // what running_as_root() answers (false at first)
extern int refusal;                // what set_system_clock() returns (0: done)
extern std::vector<timespec> set;  // every time set_system_clock() was asked to set

}  // namespace system_clock_stand_in
