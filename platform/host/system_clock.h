// What the host allows of its own clock. Alone in system_clock.cpp, so
// that a test links recording stand-ins in their place: a test can then
// never set the host's clock, and sees whether it would have.
#pragma once

#include <time.h>

namespace dos::host {

// Whether the process runs as root, the one user whose PC is the real one.
bool running_as_root();
// Sets the host's wall clock; 0, or the error number of the refusal.
int set_system_clock(const timespec& when);

}  // namespace dos::host
