// DOS file handles over host files: binary always, small handle numbers of
// our own (host descriptors never leak to the programs), regular files
// only, and the safe rewrite through a replacement.
//
// A replacement is, in order of preference: an unnamed new file beside the
// original (O_TMPFILE), linked into place only when it is complete, so that
// nothing of it can outlive the process; a new file under a hidden name,
// renamed into place; or, where no new file can take the original's place
// with its owner, group and links (a directory the user may not write, a
// file of another owner, a file with hard links), the original rewritten in
// place with its bytes held in memory and written back when the rewrite is
// given up. Until a commit, the original stays as it was; a fatal signal
// gives the rewrite up through abandon_all_replacements().
#include "platform/common/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drives.h"
#include "host_attributes.h"
#include "last_error.h"
#include "platform/dos.h"

namespace dos {

long long faults::write_budget = -1;
int faults::signal_at_write = 0;
long long faults::writes_before_signal = -1;

namespace {

// DOS keeps handles 0 to 4 for its standard devices; files get 5 and up.
constexpr int first_handle = 5;
constexpr int handle_count = 32;

enum rewrite_kind : std::sig_atomic_t {
    not_a_rewrite = 0,
    unnamed_file,  // O_TMPFILE: nothing to remove
    named_file,    // `temporary` is removed when the rewrite is given up
    in_place,      // `original` is written back when the rewrite is given up
};

struct open_file {
    int fd = -1;
    volatile std::sig_atomic_t kind = not_a_rewrite;
    std::string target;     // the file that a replacement stands for
    std::string temporary;  // a named new file
    std::vector<unsigned char> original;  // in place: the original's bytes
    // In place: the end of what writes may have changed (set before each
    // write, for a signal that comes during it) and of what they did change.
    volatile off_t dirty_end = 0;
    off_t written_end = 0;
};

std::array<open_file, handle_count> open_files;

open_file* file_for(int handle) {
    if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
    open_file& f = open_files[static_cast<std::size_t>(handle - first_handle)];
    return f.fd >= 0 ? &f : nullptr;
}

int new_handle() {
    for (int i = 0; i < handle_count; ++i)
        if (open_files[static_cast<std::size_t>(i)].fd < 0) return first_handle + i;
    return detail::fail(EMFILE);
}

open_file& slot(int handle) { return open_files[static_cast<std::size_t>(handle - first_handle)]; }

void forget(open_file& f) {
    f.kind = not_a_rewrite;
    f.fd = -1;
    f.target.clear();
    f.temporary.clear();
    f.original.clear();
    f.original.shrink_to_fit();
    f.dirty_end = 0;
    f.written_end = 0;
}

// Every catchable signal waits while a rewrite's state changes, so that a
// handler sees either the state before or the state after.
class signals_held {
public:
    signals_held() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t saved_{};
};

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside `target` that is not likely to exist.
std::string temporary_name(const std::string& target) {
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                              (static_cast<unsigned long>(++counter) * 2654435761ul);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".new-%08lx", mix & 0xFFFFFFFFul);
    return directory_of(target) + "/." + name_of(target) + suffix;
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

// Writes the original's bytes back over what the rewrite changed and cuts
// the file to its old length. Async-signal-safe. False, with errno set, when
// the file could not be put back.
bool put_back(int fd, const unsigned char* original, std::size_t length, off_t dirty_end) {
    const std::size_t end = dirty_end < 0 ? 0 : static_cast<std::size_t>(dirty_end) < length ? static_cast<std::size_t>(dirty_end) : length;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    std::size_t done = 0;
    while (done < end) {
        const ssize_t n = ::write(fd, original + done, end - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) return false;
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// The directory's entry for a rename or a link lasts only once the
// directory is on disk too.
void sync_directory_of(const std::string& path) {
    const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

std::string proc_path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A new file beside `target` with the original's owner, group and
// permissions (or the usual ones for a file that does not exist yet).
// Returns its descriptor, or -1 with errno set when no such file can be
// made; `kind` and `temporary` tell which file it is.
int new_file_beside(const std::string& target, const struct stat* original, rewrite_kind& kind,
                    std::string& temporary) {
    const std::string dir = directory_of(target);
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    kind = unnamed_file;
    // It can be linked into place only through /proc.
    if (fd >= 0 && ::access(proc_path_of(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        fd = -1;
        errno = EOPNOTSUPP;
    }
    if (fd < 0 && errno != EACCES && errno != EPERM && errno != EROFS) {
        kind = named_file;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = temporary_name(target);
            fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) return -1;
    const auto give_up = [&](int error) {
        ::close(fd);
        if (kind == named_file) ::unlink(temporary.c_str());
        errno = error;
        return -1;
    };
    mode_t mode = 0666;
    if (original != nullptr) {
        struct stat made {};
        if (::fstat(fd, &made) != 0) return give_up(errno);
        if ((made.st_uid != original->st_uid || made.st_gid != original->st_gid) &&
            ::fchown(fd, original->st_uid, original->st_gid) != 0)
            return give_up(errno);
        mode = original->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0) return give_up(errno);
    return fd;
}

// Opens `target` for a rewrite in place and reads all of it.
int open_in_place(const std::string& target, const struct stat& expected, std::vector<unsigned char>& original) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    const auto give_up = [&](int error) {
        ::close(fd);
        errno = error;
        return -1;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return give_up(errno);
    if (!S_ISREG(info.st_mode) || info.st_ino != expected.st_ino || info.st_dev != expected.st_dev)
        return give_up(EAGAIN);  // replaced meanwhile
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    original.clear();
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return give_up(errno);
        if (n == 0) break;
        original.insert(original.end(), buffer, buffer + n);
    }
    // The rewrite writes from the start, as into a new file.
    if (::lseek(fd, 0, SEEK_SET) != 0) return give_up(errno);
    return fd;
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
        // A FIFO or a device may never give the bytes a file has.
        if (!S_ISREG(info.st_mode)) return detail::fail(detail::not_regular_file);
        // A read-only file is not opened for writing, not even by root
        // (and must not be truncated before that is known).
        if (mode != open_mode::read_only && host_attributes::mode_denies_write(info)) return detail::fail(EACCES);
    }
    // Without waiting, in case the path came to name a FIFO since.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case open_mode::read_only: flags |= O_RDONLY; break;
    case open_mode::read_write: flags |= O_RDWR; break;
    case open_mode::read_write_truncate: flags |= O_RDWR | O_TRUNC; break;  // without O_CREAT, as DOS's open
    }
    const int fd = ::open(host.c_str(), flags);
    if (fd < 0) return detail::fail(errno);
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int error = !known ? errno : S_ISDIR(info.st_mode) ? EACCES : detail::not_regular_file;
        ::close(fd);
        return detail::fail(error);
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
    if (faults::writes_before_signal >= 0 && faults::writes_before_signal-- == 0) ::raise(faults::signal_at_write);
    // A full disk, as the simulated machine shows it: what fits is stored,
    // and the write fails.
    std::size_t allowed = count;
    bool over_budget = false;
    if (faults::write_budget >= 0 && static_cast<unsigned long long>(faults::write_budget) < count) {
        allowed = static_cast<std::size_t>(faults::write_budget);
        over_budget = true;
    }
    off_t at = 0;
    if (f->kind == in_place) {
        at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0) return detail::fail(errno);
        if (at + static_cast<off_t>(allowed) > f->dirty_end) f->dirty_end = at + static_cast<off_t>(allowed);
    }
    int error = 0;
    const std::size_t done = write_fully(f->fd, static_cast<const char*>(buffer), allowed, error);
    if (f->kind == in_place) {
        if (at + static_cast<off_t>(done) > f->written_end) f->written_end = at + static_cast<off_t>(done);
        f->dirty_end = f->written_end;
    }
    if (faults::write_budget >= 0) faults::write_budget -= static_cast<long long>(done);
    if (over_budget) return detail::fail(ENOSPC);
    if (done < allowed) {
        // What was stored counts; the reason for the rest is the last error.
        (void)detail::fail(error);
        if (done == 0) return -1;
    }
    return static_cast<std::int32_t>(done);
}

int file_close(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr) return detail::fail(EBADF);
    if (f->kind != not_a_rewrite) return file_abandon_replacement(handle);  // closed without a commit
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
    struct stat info {};
    const bool exists = ::stat(host.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) return detail::fail(EACCES);
        if (!S_ISREG(info.st_mode)) return detail::fail(detail::not_regular_file);
        if (host_attributes::mode_denies_write(info)) return detail::fail(EACCES);
    }

    const signals_held held;
    open_file& f = slot(handle);
    f.target = host;
    // Other names of the file must see the new bytes: never a new file then.
    if (!exists || info.st_nlink <= 1) {
        rewrite_kind kind = not_a_rewrite;
        const int fd = new_file_beside(host, exists ? &info : nullptr, kind, f.temporary);
        if (fd >= 0) {
            f.fd = fd;
            f.kind = kind;
            return handle;
        }
        if (!exists) {
            const int error = errno;
            forget(f);
            return detail::fail(error);
        }
    }
    const int fd = open_in_place(host, info, f.original);
    if (fd < 0) {
        const int error = errno;
        forget(f);
        return detail::fail(error);
    }
    f.fd = fd;
    f.kind = in_place;
    return handle;
}

int file_commit_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr || f->kind == not_a_rewrite) return detail::fail(EBADF);
    if (f->kind == in_place) {
        if (::ftruncate(f->fd, f->written_end) != 0 || ::fsync(f->fd) != 0) return detail::fail(errno);
        const signals_held held;
        ::close(f->fd);
        forget(*f);
        return 0;
    }
    if (::fsync(f->fd) != 0) return detail::fail(errno);
    const signals_held held;
    if (f->kind == unnamed_file) {
        // A name of its own first: a link cannot take the place of a file.
        const std::string proc = proc_path_of(f->fd);
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            f->temporary = temporary_name(f->target);
            linked = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, f->temporary.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) return detail::fail(errno);
        }
        if (linked != 0) return detail::fail(EEXIST);
        f->kind = named_file;
    }
    if (::rename(f->temporary.c_str(), f->target.c_str()) != 0) return detail::fail(errno);
    f->kind = not_a_rewrite;
    ::close(f->fd);
    sync_directory_of(f->target);
    forget(*f);
    return 0;
}

int file_abandon_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr || f->kind == not_a_rewrite) return detail::fail(EBADF);
    const signals_held held;
    int error = 0;
    if (f->kind == named_file) ::unlink(f->temporary.c_str());
    if (f->kind == in_place && !put_back(f->fd, f->original.data(), f->original.size(), f->dirty_end)) error = errno;
    ::close(f->fd);
    forget(*f);
    return error == 0 ? 0 : detail::fail(error);
}

void files::abandon_all_replacements() {
    for (open_file& f : open_files) {
        if (f.fd < 0) continue;
        const std::sig_atomic_t kind = f.kind;
        if (kind == named_file) {
            ::unlink(f.temporary.c_str());
        } else if (kind == in_place) {
            (void)put_back(f.fd, f.original.data(), f.original.size(), f.dirty_end);
        }
        f.kind = not_a_rewrite;
    }
}

}  // namespace dos
