// DOS file handles over host files: binary always, small handle numbers of
// our own (host descriptors never leak to the programs), regular files
// only, and the safe rewrite through a replacement.
//
// A replacement is made for the very file that was opened, whatever its
// name comes to stand for meanwhile: its name is resolved once, when it is
// opened, and everything after works in that directory and checks, without
// following links, that the name still stands for that file; if it does not,
// the rewrite is given up and both files stay as they are. In order of
// preference a replacement is: an unnamed new file beside the original
// (O_TMPFILE), given a hidden name only when it is complete and exchanged
// with the original at once; a new file under a hidden name, exchanged in
// the same way; or, where no new file can take the original's place with
// its owner, group and links (a directory the user may not write, a file of
// another owner, a file with hard links), the original rewritten in place,
// its bytes first kept in a journal on disk (rewrite_journal.h), so that a
// rewrite killed half-way is undone by the next program that opens the
// file. A new file is locked (flock) while its rewrite runs, so that the
// next rewrite removes only the new files of killed runs. Until a commit,
// the original stays as it was; a fatal signal gives the rewrite up through
// abandon_all_replacements().
#include "platform/common/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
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
#include "platform/common/rewrite_journal.h"
#include "platform/common/rewrite_leftovers.h"
#include "platform/dos.h"

namespace dos {

long long faults::write_budget = -1;
int faults::signal_at_write = 0;
long long faults::writes_before_signal = -1;
bool faults::no_unnamed_files = false;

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
    int fd = -1;  // what reads and writes go to
    volatile std::sig_atomic_t kind = not_a_rewrite;
    // The file as opened: its path with every link resolved, and its
    // identity. A replacement works in its directory (`dir_fd`) on its name.
    std::string real_path;
    struct stat identity {};
    int dir_fd = -1;
    std::string name;
    int original_fd = -1;   // a new file's original, open since it was opened
    std::string temporary;  // a new file's name in `dir_fd`, once it has one
    std::vector<unsigned char> original;  // in place: the original's bytes
    int journal_fd = -1;                  // in place: their journal on disk
    std::string journal_path;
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

void close_if_open(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Closes everything the slot holds and frees it.
void forget(open_file& f) {
    f.kind = not_a_rewrite;
    close_if_open(f.fd);
    close_if_open(f.dir_fd);
    close_if_open(f.original_fd);
    close_if_open(f.journal_fd);
    f.real_path.clear();
    f.name.clear();
    f.temporary.clear();
    f.journal_path.clear();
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

std::string proc_path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `name` in `dir_fd` stands for the file `expected`, without
// following a link.
bool name_stands_for(int dir_fd, const std::string& name, const struct stat& expected) {
    struct stat now {};
    return ::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, expected);
}

// Writes all of `count` bytes unless the host refuses; the count written.
std::size_t write_fully(int fd, const char* bytes, std::size_t count, int& error) {
    std::size_t done = 0;
    while (done < count) {
        faults::checkpoint();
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
    std::size_t done = 0;
    while (done < end) {
        faults::checkpoint();
        const ssize_t n = ::pwrite(fd, original + done, end - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    faults::checkpoint();
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) return false;
    faults::checkpoint();
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// The original of an in-place rewrite back, and its journal removed once
// it is. Async-signal-safe. False, with errno set, when it could not be
// put back (the journal then stays, for the next program to finish).
bool undo_in_place(open_file& f) {
    if (!put_back(f.fd, f.original.data(), f.original.size(), f.dirty_end)) return false;
    rewrite_journal::remove(f.journal_fd, f.journal_path.c_str());
    f.journal_fd = -1;
    return true;
}

// Removes the new file's hidden name, when it still stands for the new
// file. Async-signal-safe.
void remove_own_temporary(const open_file& f) {
    struct stat made {};
    if (f.temporary.empty() || ::fstat(f.fd, &made) != 0) return;
    struct stat now {};
    if (::fstatat(f.dir_fd, f.temporary.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, made))
        ::unlinkat(f.dir_fd, f.temporary.c_str(), 0);
}

// The directory's entry for a rename or a link lasts only once the
// directory is on disk too.
void sync_directory(int dir_fd) {
    if (dir_fd >= 0) (void)::fsync(dir_fd);
}

// A new file in `f`'s directory with the original's owner, group and
// permissions (or the usual ones for a file that does not exist yet),
// locked for as long as the rewrite runs. Returns its descriptor, or -1
// with errno set when no such file can be made; `kind` and `f.temporary`
// tell which file it is.
int new_file_beside(open_file& f, const struct stat* original, rewrite_kind& kind) {
    faults::checkpoint();
    int fd = faults::no_unnamed_files ? -1 : ::openat(f.dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (faults::no_unnamed_files) errno = EOPNOTSUPP;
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
            f.temporary = rewrite_leftovers::temporary_name(f.name);
            faults::checkpoint();
            fd = ::openat(f.dir_fd, f.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          0600);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) return -1;
    const auto give_up = [&](int error) {
        ::close(fd);
        if (kind == named_file) ::unlinkat(f.dir_fd, f.temporary.c_str(), 0);
        f.temporary.clear();
        errno = error;
        return -1;
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return give_up(errno);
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

// The path the open file `fd` has, every link resolved; "" when it has
// none (removed meanwhile).
std::string real_path_of(int fd) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink(proc_path_of(fd).c_str(), path, sizeof path - 1);
    if (n <= 0 || path[0] != '/') return {};
    path[n] = 0;
    return path;
}

// Turns the open file `f` into a replacement of itself. False, with errno
// set, when no rewrite can be made (`f` is then as it was).
bool start_replacement(open_file& f) {
    const auto give_up = [&](int error) {
        close_if_open(f.dir_fd);
        f.name.clear();
        (void)detail::fail(error);
        return false;
    };
    if (f.real_path.empty()) return give_up(detail::file_replaced);  // removed since it was opened
    f.name = name_of(f.real_path);
    f.dir_fd = ::open(directory_of(f.real_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.dir_fd < 0) return give_up(errno);
    // The name resolved when the file was opened may stand for another file now.
    if (!name_stands_for(f.dir_fd, f.name, f.identity)) return give_up(detail::file_replaced);
    rewrite_leftovers::remove_left_over(f.dir_fd, f.name, f.identity.st_uid);

    // Other names of the file must see the new bytes: never a new file then.
    if (f.identity.st_nlink <= 1) {
        // Held until the new file is known as this rewrite's, for a handler to remove.
        const signals_held held;
        rewrite_kind kind = not_a_rewrite;
        const int fd = new_file_beside(f, &f.identity, kind);
        if (fd >= 0) {
            f.original_fd = f.fd;
            f.fd = fd;
            f.kind = kind;
            return true;
        }
    }
    // In place: the original's bytes on disk before any of them changes.
    std::vector<unsigned char> original;
    if (!rewrite_journal::read_whole(f.fd, original)) return give_up(errno);
    // Held from the journal's creation until it is known as this rewrite's,
    // for a handler to remove.
    const signals_held held;
    std::string journal_path;
    const int journal = rewrite_journal::write(f.real_path, f.identity, original, journal_path);
    if (journal < 0) return give_up(errno);
    if (::lseek(f.fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        rewrite_journal::remove(journal, journal_path.c_str());
        return give_up(error);
    }
    f.original.swap(original);
    f.journal_fd = journal;
    f.journal_path = journal_path;
    f.dirty_end = 0;
    f.written_end = 0;
    f.kind = in_place;
    return true;
}

// Commits a new file: a name of its own first, then, the original's name
// still standing for the original, an exchange of the two names, and the
// original, now under the hidden name, removed.
int commit_new_file(open_file& f) {
    faults::checkpoint();
    if (::fsync(f.fd) != 0) return detail::fail(errno);
    const signals_held held;
    if (f.kind == unnamed_file) {
        const std::string proc = proc_path_of(f.fd);
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            f.temporary = rewrite_leftovers::temporary_name(f.name);
            faults::checkpoint();
            linked = ::linkat(AT_FDCWD, proc.c_str(), f.dir_fd, f.temporary.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) {
                f.temporary.clear();
                return detail::fail(errno);
            }
        }
        if (linked != 0) {
            f.temporary.clear();
            return detail::fail(EEXIST);
        }
        f.kind = named_file;
    }
    struct stat made {};
    if (::fstat(f.fd, &made) != 0) return detail::fail(errno);
    if (!name_stands_for(f.dir_fd, f.temporary, made)) return detail::fail(detail::file_replaced);
    if (f.original_fd >= 0) {
        if (!name_stands_for(f.dir_fd, f.name, f.identity)) return detail::fail(detail::file_replaced);
        faults::checkpoint();
        if (::renameat2(f.dir_fd, f.temporary.c_str(), f.dir_fd, f.name.c_str(), RENAME_EXCHANGE) == 0) {
            // What the exchange took must be the original: otherwise the
            // name changed in the moment between, and is given back.
            if (!name_stands_for(f.dir_fd, f.temporary, f.identity)) {
                (void)::renameat2(f.dir_fd, f.temporary.c_str(), f.dir_fd, f.name.c_str(), RENAME_EXCHANGE);
                return detail::fail(detail::file_replaced);
            }
            f.kind = not_a_rewrite;
            faults::checkpoint();
            ::unlinkat(f.dir_fd, f.temporary.c_str(), 0);
            sync_directory(f.dir_fd);
            forget(f);
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS) return detail::fail(errno);
        // No exchange on this file system: a rename, checked just before.
    }
    faults::checkpoint();
    if (::renameat(f.dir_fd, f.temporary.c_str(), f.dir_fd, f.name.c_str()) != 0) return detail::fail(errno);
    f.kind = not_a_rewrite;
    sync_directory(f.dir_fd);
    forget(f);
    return 0;
}

// Commits a rewrite in place: the new bytes synced, the name checked to
// still stand for the file, then the journal marked done (the commit
// point) and removed.
int commit_in_place(open_file& f) {
    faults::checkpoint();
    if (::ftruncate(f.fd, f.written_end) != 0) return detail::fail(errno);
    faults::checkpoint();
    if (::fsync(f.fd) != 0) return detail::fail(errno);
    if (f.dir_fd >= 0 && !name_stands_for(f.dir_fd, f.name, f.identity)) return detail::fail(detail::file_replaced);
    const signals_held held;
    if (!rewrite_journal::mark_done(f.journal_fd)) return detail::fail(errno);
    f.kind = not_a_rewrite;
    rewrite_journal::remove(f.journal_fd, f.journal_path.c_str());
    f.journal_fd = -1;
    forget(f);
    return 0;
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
    // Without waiting, in case the path came to name a FIFO since. The
    // truncation waits until a rewrite killed half-way has been undone.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= mode == open_mode::read_only ? O_RDONLY : O_RDWR;  // without O_CREAT, as DOS's open
    const int fd = ::open(host.c_str(), flags);
    if (fd < 0) return detail::fail(errno);
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int error = !known ? errno : S_ISDIR(info.st_mode) ? EACCES : detail::not_regular_file;
        ::close(fd);
        return detail::fail(error);
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    open_file& f = slot(handle);
    f.real_path = real_path_of(fd);
    f.identity = info;
    if (!f.real_path.empty()) rewrite_journal::recover(fd, f.real_path, info);
    if (mode == open_mode::read_write_truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        f.real_path.clear();
        return detail::fail(error);
    }
    f.fd = fd;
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
    f->fd = -1;
    forget(*f);
    return result == 0 ? 0 : detail::fail(error);
}

// The host resolved the name when the file was opened, and keeps to that.
int file_create_replacement_of(int handle, const char*) {
    open_file* f = file_for(handle);
    if (f == nullptr || f->kind != not_a_rewrite) return detail::fail(EBADF);
    const int mode = ::fcntl(f->fd, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) != O_RDWR) return detail::fail(EBADF);
    return start_replacement(*f) ? handle : -1;
}

int file_create_replacement(const char* path) {
    const int handle = file_open(path, open_mode::read_write);
    if (handle >= 0) {
        if (file_create_replacement_of(handle, path) == handle) return handle;
        const int error = error_code();
        file_close(handle);
        return detail::fail(error);
    }
    if (error_code() != ENOENT) return -1;

    // Nothing to replace yet: a new file that takes the free name.
    std::string host;
    if (!drives::to_host(path, host)) return -1;
    const int fresh = new_handle();
    if (fresh < 0) return -1;
    open_file& f = slot(fresh);
    const std::string dir = directory_of(host);
    char* real_dir = ::realpath(dir.c_str(), nullptr);
    if (real_dir == nullptr) return detail::fail(errno);
    f.real_path = std::string(real_dir) + "/" + name_of(host);
    std::free(real_dir);
    f.name = name_of(host);
    f.dir_fd = ::open(directory_of(f.real_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    rewrite_kind kind = not_a_rewrite;
    const int fd = f.dir_fd < 0 ? -1 : new_file_beside(f, nullptr, kind);
    if (fd < 0) {
        const int error = errno;
        forget(f);
        return detail::fail(error);
    }
    const signals_held held;
    f.fd = fd;
    f.kind = kind;
    return fresh;
}

int file_commit_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr || f->kind == not_a_rewrite) return detail::fail(EBADF);
    return f->kind == in_place ? commit_in_place(*f) : commit_new_file(*f);
}

int file_abandon_replacement(int handle) {
    open_file* f = file_for(handle);
    if (f == nullptr || f->kind == not_a_rewrite) return detail::fail(EBADF);
    const signals_held held;
    int error = 0;
    if (f->kind == named_file) remove_own_temporary(*f);
    if (f->kind == in_place && !undo_in_place(*f)) error = errno;
    forget(*f);
    return error == 0 ? 0 : detail::fail(error);
}

// Opening the file mends it (its journal), and the next rewrite removes
// what killed ones left: nothing is left to do before it is looked for.
void file_mend_rewrite(const char*) {}

void files::abandon_all_replacements() {
    for (open_file& f : open_files) {
        if (f.fd < 0) continue;
        const std::sig_atomic_t kind = f.kind;
        if (kind == named_file) {
            remove_own_temporary(f);
        } else if (kind == in_place) {
            (void)undo_in_place(f);
        }
        f.kind = not_a_rewrite;
    }
}

}  // namespace dos
