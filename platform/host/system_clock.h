// What the host allows of its own clock and devices. Alone in
// system_clock.cpp, so that a test links recording stand-ins in their
// place: a test can then never set the host's clock or open its ports or
// memory, and sees whether it would have.
#pragma once

#include <time.h>

namespace dos::host {

// Whether the process may set the host's clock: root with the right to do
// so, which most containers take away.
bool may_set_host_clock();
// Sets the host's wall clock; 0, or the error number of the refusal.
int set_system_clock(const timespec& when);
// Opens a device of the real machine (/dev/port, /dev/mem) for reading and
// writing: its descriptor, or -1.
int open_device(const char* path);

}  // namespace dos::host
