/*
 * Keeps a copy of a file's original bytes on disk while the file is written over in place, and
 * puts them back when that rewrite did not finish. A rewrite calls write() first, changes and
 * syncs the file, then calls mark_done() and remove(); the descriptor from write() carries the
 * flock through all of it. recover() looks in both places a journal can lie, takes the lock
 * without waiting, and lets the verdict of read_journal() decide between restoring, removing and
 * leaving alone.
 */
#include "platform/common/rewrite_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/fault_hook.h"

namespace dos::rewrite_journal {
namespace {

// Layout: magic (8), state (1) and padding (7), device (8), inode (8),
// length of the original (8), checksum (8) of the 24 bytes from the device
// on and of the original; then the original's bytes.
constexpr char magic[8] = {'K', 'A', 'V', 'J', 'R', 'N', 'L', '1'};
// The state lies outside the checksummed range, so mark_done() can change this one byte without a
// new checksum.
constexpr std::size_t state_offset = 8;
constexpr std::size_t fields_offset = 16;
constexpr std::size_t checksum_offset = 40;
constexpr std::size_t header_size = 48;
constexpr char pending = 'P';
constexpr char done = 'D';

// Passing an earlier result as `hash` continues it, so the header fields and the original are
// summed as one run without being copied together.
std::uint64_t fnv1a(const unsigned char* bytes, std::size_t count, std::uint64_t hash = 14695981039346656037ull) {
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void put64(unsigned char* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t get64(const unsigned char* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string beside_path(const std::string& real_path) {
    const std::size_t slash = real_path.rfind('/');
    const std::string name = slash == std::string::npos ? real_path : real_path.substr(slash + 1);
    return directory_of(real_path) + "/." + name + ".kavril-journal";
}

// The identity stands in for the name here, since files of the same name from different
// directories share this one. A relative or empty TMPDIR is passed over for /tmp.
std::string temporary_path(const struct stat& file) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    char name[64];
    std::snprintf(name, sizeof name, "/.kavril-journal-%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    return dir + name;
}

void sync_directory_of(const std::string& path) {
    const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `path` still names the file open as `fd`, without following a link.
bool names(const char* path, int fd) {
    struct stat by_name {};
    struct stat open {};
    return ::lstat(path, &by_name) == 0 && ::fstat(fd, &open) == 0 && same_file(by_name, open);
}

// pwrite() may take fewer bytes than asked, so the loop goes on from what was written. A return of
// 0 sets no errno, so ENOSPC is supplied for the caller.
bool write_all_at(int fd, const unsigned char* bytes, std::size_t count, off_t at) {
    std::size_t written = 0;
    while (written < count) {
        faults::checkpoint();
        const ssize_t n = ::pwrite(fd, bytes + written, count - written, at + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A new journal file at `path`, or -1.
int create(const std::string& path) {
    faults::checkpoint();
    // O_EXCL refuses a name that exists, a link included, so no existing file is written over;
    // 0600 keeps the copied bytes from other users.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

enum class verdict { not_ours, incomplete, other_file, pending, done };

// What the journal's bytes say of the file `info`.
verdict read_journal(const std::vector<unsigned char>& j, const struct stat& info) {
    if (j.size() < header_size) return verdict::incomplete;  // its header was being written
    if (std::memcmp(j.data(), magic, sizeof magic) != 0) return verdict::not_ours;
    const std::uint64_t length = get64(&j[32]);
    const std::uint64_t sum =
        fnv1a(&j[header_size], j.size() - header_size, fnv1a(&j[fields_offset], checksum_offset - fields_offset));
    // A journal is synced whole before the file's first byte changes: one
    // that does not add up was cut short, with the file still untouched.
    if (length != j.size() - header_size || sum != get64(&j[checksum_offset])) return verdict::incomplete;
    if (get64(&j[16]) != static_cast<std::uint64_t>(info.st_dev) || get64(&j[24]) != static_cast<std::uint64_t>(info.st_ino))
        return verdict::other_file;
    return j[state_offset] == done ? verdict::done : j[state_offset] == pending ? verdict::pending : verdict::incomplete;
}

// The original back over the file open as `fd`, reopened for writing when
// it was opened for reading only.
bool put_original_back(int fd, const unsigned char* original, std::size_t length) {
    int target = fd;
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0) return false;
    if ((mode & O_ACCMODE) == O_RDONLY) {
        // The /proc link opens the very file behind `fd`, even if its name has since gone to
        // another one.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        target = ::open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (target < 0) return false;
    }
    // Writing comes before cutting: for an original of 60 bytes under 100 new ones, bytes 0 to 59
    // are restored, then 60 to 99 cut off. A kill in between leaves the journal pending, so the
    // next recover() starts over.
    bool ok = write_all_at(target, original, length, 0);
    if (ok) {
        faults::checkpoint();
        ok = ::ftruncate(target, static_cast<off_t>(length)) == 0;
    }
    if (ok) {
        faults::checkpoint();
        ok = ::fsync(target) == 0;
    }
    if (target != fd) ::close(target);
    return ok;
}

}  // namespace

bool read_whole(int fd, std::vector<unsigned char>& bytes) {
    bytes.clear();
    unsigned char buffer[65536];
    for (off_t at = 0;;) {
        // pread() leaves the descriptor's own position where the caller had it.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + n);
        at += n;
    }
}

int write(const std::string& real_path, const struct stat& file, const std::vector<unsigned char>& original,
          std::string& path) {
    path = beside_path(real_path);
    int fd = create(path);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EEXIST)) {
        path = temporary_path(file);
        fd = create(path);
    }
    if (fd < 0) return -1;
    // `ours` is false when the name no longer leads to this journal and so must not be unlinked.
    // The error comes in as a value because unlink() and close() may change errno.
    const auto give_up = [&](int error, bool ours) {
        if (ours) ::unlink(path.c_str());
        ::close(fd);
        errno = error;
        return -1;
    };
    // Locked before the first byte is written, so that recover() in another run leaves it alone.
    // If such a run got the lock in the moment after create(), this waits for it, and the names()
    // check below finds the journal gone.
    if (::flock(fd, LOCK_EX) != 0) return give_up(errno, true);
    unsigned char header[header_size] = {};
    std::memcpy(header, magic, sizeof magic);
    header[state_offset] = pending;
    put64(&header[16], static_cast<std::uint64_t>(file.st_dev));
    put64(&header[24], static_cast<std::uint64_t>(file.st_ino));
    put64(&header[32], original.size());
    const std::uint64_t sum = fnv1a(original.data(), original.size(),
                                    fnv1a(&header[fields_offset], checksum_offset - fields_offset));
    put64(&header[checksum_offset], sum);
    // The header first: a journal cut short anywhere then does not add up.
    if (!write_all_at(fd, header, header_size, 0) ||
        !write_all_at(fd, original.data(), original.size(), header_size))
        return give_up(errno, true);
    faults::checkpoint();
    if (::fsync(fd) != 0) return give_up(errno, true);
    sync_directory_of(path);
    // Another run may have taken a journal it found unfinished for a left-over.
    if (!names(path.c_str(), fd)) return give_up(EBUSY, false);
    // The caller keeps this open until remove(), since closing it drops the lock.
    return fd;
}

bool mark_done(int journal) {
    const unsigned char state = done;
    // While the byte on disk still says pending, recover() restores the original; once it says
    // done, recover() only removes the journal.
    if (!write_all_at(journal, &state, 1, state_offset)) return false;
    faults::checkpoint();
    return ::fsync(journal) == 0;
}

void remove(int journal, const char* path) {
    if (journal < 0) return;
    faults::checkpoint();
    // Unlinked while the lock is still held, and only if the path still leads to this journal.
    if (names(path, journal)) ::unlink(path);
    ::close(journal);
}

void recover(int fd, const std::string& real_path, const struct stat& info) {
    for (const std::string& path : {beside_path(real_path), temporary_path(info)}) {
        const int journal = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (journal < 0) continue;
        struct stat own {};
        std::vector<unsigned char> bytes;
        // Ours only: a regular file of this user with no other name, and
        // no rewrite holding it.
        const bool usable = ::fstat(journal, &own) == 0 && S_ISREG(own.st_mode) && own.st_uid == ::geteuid() &&
                            own.st_nlink == 1 && ::flock(journal, LOCK_EX | LOCK_NB) == 0 && read_whole(journal, bytes);
        const verdict v = usable ? read_journal(bytes, info) : verdict::not_ours;
        // Incomplete means the file was not yet touched, done that the new bytes stand: both need
        // only the removal.
        bool finished = v == verdict::incomplete || v == verdict::done;
        if (v == verdict::pending)
            finished = put_original_back(fd, bytes.data() + header_size, bytes.size() - header_size);
        // A failed restore keeps the journal, so a later call can try again.
        if (finished) {
            remove(journal, path.c_str());
            sync_directory_of(path);
        } else {
            ::close(journal);
        }
    }
}

}  // namespace dos::rewrite_journal
