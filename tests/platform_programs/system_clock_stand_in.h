// In place of the host's clock setter and device opener
// (platform/host/system_clock.cpp), which these tests never link: they can
// never set the host's clock or open its real ports or memory, and see
// every call that would have.
#pragma once

#include <time.h>

#include <string>
#include <vector>

namespace system_clock_stand_in {

extern bool root;                  // what may_set_host_clock() answers (false at first)
extern int refusal;                // what set_system_clock() returns (0: done)
extern std::vector<timespec> set;  // every time set_system_clock() was asked to set
extern std::vector<std::string> opened;  // every device open_device() was asked to open
// Whether open_device() gives a descriptor (of a scratch file as large as
// the real device's first megabyte) or -1, as for a user who may not.
extern bool devices_open;

}  // namespace system_clock_stand_in
