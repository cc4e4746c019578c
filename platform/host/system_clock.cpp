/*
 * Thin wrappers over two system calls; root is judged by the effective user id, so a set-user-ID
 * start counts.
 */
#include "platform/host/system_clock.h"

#include <unistd.h>

#include <cerrno>

namespace dos::host {

bool running_as_root() { return ::geteuid() == 0; }

int set_system_clock(const timespec& when) { return ::clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno; }

}  // namespace dos::host
