// For strindex_faults, linked with --wrap for each call below: when
// STRINDEX_CALL_LOG names a file, every successful call that changes a
// file or a directory, or syncs one, is written there as a line
// "CALL INODE" ("CALL INODE NAME" for the calls that give a name: the
// inode the name stood for before a rename, link or removal, and the new
// name). Calls on anything but regular files and directories (the
// terminal, pipes) are left out. STRINDEX_NO_EXCHANGE=1 makes renameat2
// refuse RENAME_EXCHANGE, as a file system without it does.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t count);
ssize_t __real_pwrite(int fd, const void* bytes, size_t count, off_t at);
int __real_ftruncate(int fd, off_t length);
int __real_fsync(int fd);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int __real_renameat(int from_dir, const char* from, int to_dir, const char* to);
int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
int __real_unlinkat(int dir, const char* name, int flags);
int __real_unlink(const char* path);
}

namespace {

int log_fd() {
    static int fd = -2;
    if (fd == -2) {
        const char* path = std::getenv("STRINDEX_CALL_LOG");
        fd = path != nullptr && *path != 0 ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666) : -1;
    }
    return fd;
}

void note(const char* call, ino_t inode, const char* name = nullptr) {
    const int fd = log_fd();
    if (fd < 0) return;
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%s %llu%s%s\n", call, static_cast<unsigned long long>(inode),
                                name != nullptr ? " " : "", name != nullptr ? name : "");
    if (n > 0) (void)!__real_write(fd, line, static_cast<size_t>(n));
}

// The inode of `fd` when it is a regular file or a directory, else 0.
ino_t file_inode(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return 0;
    return info.st_ino;
}

ino_t name_inode(int dir, const char* name) {
    struct stat info {};
    return ::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_ino : 0;
}

// The last part of a path.
const char* last_part(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

template <typename R>
R noted_on_fd(const char* call, int fd, R result) {
    const int error = errno;
    if (result >= 0) {
        if (const ino_t inode = file_inode(fd)) note(call, inode);
    }
    errno = error;
    return result;
}

}  // namespace

extern "C" {

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
    return noted_on_fd("write", fd, __real_write(fd, bytes, count));
}
ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t at) {
    return noted_on_fd("write", fd, __real_pwrite(fd, bytes, count, at));
}
int __wrap_ftruncate(int fd, off_t length) { return noted_on_fd("truncate", fd, __real_ftruncate(fd, length)); }
int __wrap_fsync(int fd) { return noted_on_fd("fsync", fd, __real_fsync(fd)); }

int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    const int result = __real_linkat(from_dir, from, to_dir, to, flags);
    const int error = errno;
    if (result == 0) note("link", name_inode(to_dir, to), last_part(to));
    errno = error;
    return result;
}
int __wrap_renameat(int from_dir, const char* from, int to_dir, const char* to) {
    const ino_t inode = name_inode(from_dir, from);
    const int result = __real_renameat(from_dir, from, to_dir, to);
    const int error = errno;
    if (result == 0) note("rename", inode, last_part(to));
    errno = error;
    return result;
}
int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    const char* no_exchange = std::getenv("STRINDEX_NO_EXCHANGE");
    if ((flags & RENAME_EXCHANGE) != 0 && no_exchange != nullptr && std::strcmp(no_exchange, "1") == 0) {
        errno = EINVAL;
        return -1;
    }
    const ino_t inode = name_inode(from_dir, from);
    const int result = __real_renameat2(from_dir, from, to_dir, to, flags);
    const int error = errno;
    if (result == 0) note("rename", inode, last_part(to));
    errno = error;
    return result;
}
int __wrap_unlinkat(int dir, const char* name, int flags) {
    const ino_t inode = name_inode(dir, name);
    const int result = __real_unlinkat(dir, name, flags);
    const int error = errno;
    if (result == 0) note("unlink", inode, last_part(name));
    errno = error;
    return result;
}
int __wrap_unlink(const char* path) {
    const ino_t inode = name_inode(AT_FDCWD, path);
    const int result = __real_unlink(path);
    const int error = errno;
    if (result == 0) note("unlink", inode, last_part(path));
    errno = error;
    return result;
}

}  // extern "C"
