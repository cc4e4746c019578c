#include "platform/host/system_clock.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace dos::host {

// The right is CAP_SYS_TIME in the effective set (root's, unless taken away).
bool may_set_host_clock() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;  // a refusal will tell
    return (data[CAP_SYS_TIME / 32].effective & (1u << (CAP_SYS_TIME % 32))) != 0;
}

int set_system_clock(const timespec& when) { return ::clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno; }

int open_device(const char* path) { return ::open(path, O_RDWR | O_SYNC | O_CLOEXEC); }

}  // namespace dos::host
