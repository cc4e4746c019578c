/*
 * Names the new file that a rewrite fills beside the original, and clears away such files once the
 * run that made them is dead. Both halves share one name pattern, so a change to the marker or the
 * digits must suit the maker and the matcher alike. A name only makes an entry a candidate: the
 * open file's type, owner, link count and lock decide.
 */
#include "platform/common/rewrite_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/common/fault_hook.h"

namespace dos::rewrite_leftovers {
namespace {

constexpr const char* marker = ".new-";
constexpr std::size_t digits = 8;

bool is_temporary_name(const char* entry, const std::string& file_name) {
    const std::string prefix = "." + file_name + marker;
    // The exact length is checked first, so the loop below sees just the eight digits.
    if (std::strlen(entry) != prefix.size() + digits || std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
        return false;
    for (const char* p = entry + prefix.size(); *p != 0; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

}  // namespace

std::string temporary_name(const std::string& file_name) {
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The counter sets apart names made by one process at the same clock reading. Only the low 32
    // bits are printed, zero-padded, which gives the eight lower-case digits that
    // is_temporary_name() asks for.
    const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                              (static_cast<unsigned long>(++counter) * 2654435761ul);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%s%08lx", marker, mix & 0xFFFFFFFFul);
    return "." + file_name + suffix;
}

void remove_left_over(int dir_fd, const std::string& file_name, uid_t file_owner) {
    // A descriptor of its own for the listing: closedir() closes it, while `dir_fd` stays open for
    // the caller.
    const int listing = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!is_temporary_name(e->d_name, file_name)) continue;
        const int fd = ::openat(dir_fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat info {};
        struct stat by_name {};
        const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                          (info.st_uid == ::geteuid() || info.st_uid == file_owner) &&
                          ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Still the entry that was checked, then removed.
        if (ours && ::fstatat(dir_fd, e->d_name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
            by_name.st_dev == info.st_dev && by_name.st_ino == info.st_ino) {
            faults::checkpoint();
            ::unlinkat(dir_fd, e->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace dos::rewrite_leftovers
