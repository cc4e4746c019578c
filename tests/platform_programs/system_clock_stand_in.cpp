/*
 * Answers the root question from a global and records each requested clock time before returning
 * the preset result, so refused requests are recorded too.
 */
#include "tests/platform_programs/system_clock_stand_in.h"

#include "platform/host/system_clock.h"

namespace system_clock_stand_in {
bool root = false;
int refusal = 0;
std::vector<timespec> set;
}  // namespace system_clock_stand_in

namespace dos::host {

bool running_as_root() { return system_clock_stand_in::root; }

int set_system_clock(const timespec& when) {
    system_clock_stand_in::set.push_back(when);
    return system_clock_stand_in::refusal;
}

}  // namespace dos::host
