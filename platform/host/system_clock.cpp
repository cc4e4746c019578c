#include "platform/host/system_clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dos::host {

bool running_as_root() { return ::geteuid() == 0; }

int set_system_clock(const timespec& when) { return ::clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno; }

int open_device(const char* path) { return ::open(path, O_RDWR | O_SYNC | O_CLOEXEC); }

}  // namespace dos::host
