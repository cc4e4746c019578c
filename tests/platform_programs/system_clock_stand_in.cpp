/*
 * Stands in for the host's clock setter and device opener, logging each request and answering from
 * variables that a test sets beforehand.
 */
#include "tests/platform_programs/system_clock_stand_in.h"

#include <stdio.h>
#include <unistd.h>

#include "platform/host/system_clock.h"

namespace system_clock_stand_in {
bool root = false;
int refusal = 0;
std::vector<timespec> set;
std::vector<std::string> opened;
bool devices_open = false;
}  // namespace system_clock_stand_in

namespace dos::host {

bool may_set_host_clock() { return system_clock_stand_in::root; }

int set_system_clock(const timespec& when) {
    // Logged before the answer, so a refused call counts too.
    system_clock_stand_in::set.push_back(when);
    return system_clock_stand_in::refusal;
}

int open_device(const char* path) {
    system_clock_stand_in::opened.emplace_back(path);
    if (!system_clock_stand_in::devices_open) return -1;
    FILE* scratch = ::tmpfile();
    if (scratch == nullptr) return -1;
    // The duplicate keeps the unnamed file alive once fclose closes the stream's own descriptor.
    const int fd = ::dup(::fileno(scratch));
    ::fclose(scratch);
    if (fd >= 0 && ::ftruncate(fd, 0x100000) != 0) return -1;
    return fd;
}

}  // namespace dos::host
