// DOS file handles over host files: binary always, small handle numbers of
// our own (host descriptors never leak to the programs), and the safe
// rewrite through a replacement file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "drives.h"
#include "host_attributes.h"
#include "last_error.h"
#include "platform/dos.h"

namespace dos {

long long faults::write_budget = -1;

namespace {

// DOS keeps handles 0 to 4 for its standard devices; files get 5 and up.
constexpr int first_handle = 5;
constexpr int handle_count = 32;

struct open_file {
    int fd = -1;
    bool replacement = false;
    std::string temporary;  // a replacement's new file
    std::string target;     // and the file that it replaces
};

std::array<open_file, handle_count> files;

open_file* file_for(int handle) {
    if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
    open_file& f = files[static_cast<std::size_t>(handle - first_handle)];
    return f.fd >= 0 ? &f : nullptr;
}

int new_handle() {
    for (int i = 0; i < handle_count; ++i)
        if (files[static_cast<std::size_t>(i)].fd < 0) return first_handle + i;
    return detail::fail(EMFILE);
}

open_file& slot(int handle) { return files[static_cast<std::size_t>(handle - first_handle)]; }

void forget(open_file& f) {
    f = open_file{};
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `count` bytes unless the host refuses; the count written.
std::size_t write_fully(int fd, const char* bytes, std::size_t count, int& error) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

int file_open(const char* path, open_mode mode) {
    std::string host;
    if (!drives::to_host(path, host)) return -1;
    const int handle = new_handle();
    if (handle < 0) return -1;
    struct stat info {};
    if (::stat(host.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return detail::fail(EACCES);  // DOS opens no directories
        // A read-only file is not opened for writing, not even by root
        // (and must not be truncated before that is known).
        if (mode != open_mode::read_only && host_attributes::mode_denies_write(info)) return detail::fail(EACCES);
    }
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
    case open_mode::read_only: flags |= O_RDONLY; break;
    case open_mode::read_write: flags |= O_RDWR; break;
    case open_mode::read_write_truncate: flags |= O_RDWR | O_TRUNC; break;  // without O_CREAT, as DOS's open
    }
    const int fd = ::open(host.c_str(), flags);
    if (fd < 0) return detail::fail(errno);
    slot(handle).fd = fd;
    return handle;
}

int file_seek(int handle, std::uint32_t offset_from_start) {
    open_file* f = file_for(handle);
    if (f == nullptr) return detail::fail(EBADF);
    if (::lseek(f->fd, static_cast<off_t>(offset_from_start), SEEK_SET) < 0) return detail::fail(errno);
    return 0;
}

std::int32_t file_read(int handle, void* buffer, std::uint32_t count) {
    open_file* f = file_for(handle);
    if (f == nullptr) return detail::fail(EBADF);
    if (count > INT32_MAX) count = INT32_MAX;
    auto* bytes = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(f->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done == 0) return detail::fail(errno);
            break;
        }
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    return static_cast<std::int32_t>(done);
}

std::int32_t file_write(int handle, const void* buffer, std::uint32_t count) {
    open_file* f = file_for(handle);
    if (f == nullptr) return detail::fail(EBADF);
    if (count > INT32_MAX) count = INT32_MAX;
    // A full disk, as the simulated machine shows it: what fits is stored,
    // and the write fails.
    std::size_t allowed = count;
    bool over_budget = false;
    if (faults::write_budget >= 0 && static_cast<unsigned long long>(faults::write_budget) < count) {
        allowed = static_cast<std::size_t>(faults::write_budget);
        over_budget = true;
    }
    int error = 0;
    const std::size_t done = write_fully(f->fd, static_cast<const char*>(buffer), allowed, error);
    if (faults::write_budget >= 0) faults::write_budget -= static_cast<long long>(done);
    if (over_budget) return detail::fail(ENOSPC);
    if (done < allowed && done == 0) return detail::fail(error);
    return static_cast<std::int32_t>(done);
}

int file_close(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr) return detail::fail(EBADF);
    if (f->replacement) {  // closed without a commit: the original stays
        file_abandon_replacement(handle);
        return 0;
    }
    const int result = ::close(f->fd);
    const int error = errno;
    forget(*f);
    return result == 0 ? 0 : detail::fail(error);
}

int file_create_replacement(const char* path) {
    std::string host;
    if (!drives::to_host(path, host)) return -1;
    // Through a symbolic link, the file that it names is the one replaced.
    if (char* real = ::realpath(host.c_str(), nullptr)) {
        host = real;
        std::free(real);
    }
    const int handle = new_handle();
    if (handle < 0) return -1;
    mode_t mode = 0666;
    struct stat info {};
    if (::stat(host.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return detail::fail(EACCES);
        if (host_attributes::mode_denies_write(info)) return detail::fail(EACCES);
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    std::string temporary = directory_of(host) + "/." + name_of(host) + ".new-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return detail::fail(errno);
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return detail::fail(error);
    }
    open_file& f = slot(handle);
    f.fd = fd;
    f.replacement = true;
    f.temporary = std::move(temporary);
    f.target = std::move(host);
    return handle;
}

int file_commit_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr || !f->replacement) return detail::fail(EBADF);
    int error = 0;
    if (::fsync(f->fd) != 0) error = errno;
    if (::close(f->fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(f->temporary.c_str(), f->target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(f->temporary.c_str());
        forget(*f);
        return detail::fail(error);
    }
    // The rename itself lasts only once the directory is on disk too.
    const int dir = ::open(directory_of(f->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    forget(*f);
    return 0;
}

void file_abandon_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr) return;
    ::close(f->fd);
    if (f->replacement) ::unlink(f->temporary.c_str());
    forget(*f);
}

}  // namespace dos
