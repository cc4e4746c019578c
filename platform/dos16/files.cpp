// DOS files through int 21h, always in binary (handles do no translation),
// and the errors of the services as errno-style codes and messages.
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/common/last_error.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

int last_error = 0;

// A DOS error code as the errno value the host would give.
int errno_for(int dos_error) {
    switch (dos_error) {
    case 2: case 3: case 18: return ENOENT;
    case 4: return EMFILE;
    case 5: case 12: case 32: case 33: return EACCES;
    case 6: return EBADF;
    case 7: case 8: return ENOMEM;
    case 15: return ENODEV;
    case 19: return EROFS;
    case 21: return EAGAIN;
    case 29: case 30: case 31: return EIO;
    case 39: case 112: return ENOSPC;
    case 80: return EEXIST;
    case 11: return ENOEXEC;
    default: return EINVAL;
    }
}

// Files being written in place of others: the new contents go to a file
// beside the original, NAME.$XY for NAME.XYZ, which takes the original's
// name on commit. DOS renames only to a free name, so the original first
// moves to NAME.~XY and is removed only once the new file has its name;
// any failure puts it back. A rewrite cut short by a reset leaves these
// names, and file_mend_rewrite() finishes it.
// All zero while free, so that the slots take no room in the program file.
struct replacement {
    bool in_use = false;
    int handle = 0;        // the new file's, while in use
    bool closed = false;   // the new file's handle is closed
    bool moved = false;    // the original stands under `backup`
    char temporary[80] = {};
    char target[80] = {};
    char backup[80] = {};
};
replacement replacements[2];

replacement* replacement_of(int handle) {
    for (replacement& r : replacements)
        if (r.in_use && r.handle == handle) return &r;
    return nullptr;
}

bool remove_file(const char* path) {
    regs r;
    r.ax = 0x4100;
    r.dx = address(path);
    return !dos_fails(r);
}

bool rename_file(const char* from, const char* to) {
    regs r;
    r.ax = 0x5600;
    r.dx = address(from);
    r.di = address(to);
    return !dos_fails(r);
}

void set_attributes(const char* path, std::uint32_t attributes) {
    regs r;
    r.ax = 0x4301;
    r.cx = attributes;
    r.dx = address(path);
    int21(r);
}

// The name beside `path` that a rewrite uses: `path` with its extension
// replaced by `mark` and the extension's first two characters. False when
// it does not fit.
bool side_name(const char* path, char mark, char* out, std::size_t size) {
    const std::size_t length = std::strlen(path);
    std::size_t part = length;
    while (part > 0 && path[part - 1] != '\\' && path[part - 1] != ':') --part;
    std::size_t dot = part;
    while (dot < length && path[dot] != '.') ++dot;
    if (dot + 4 >= size) {
        set_error(3);
        return false;
    }
    std::memcpy(out, path, dot);
    std::size_t n = dot;
    out[n++] = '.';
    out[n++] = mark;
    for (std::size_t i = dot + 1; i < length && i < dot + 3; ++i) out[n++] = path[i];
    out[n] = 0;
    return true;
}

// A new file at `path` (an old one of that name emptied), or -1.
int create_file(const char* path) {
    regs r;
    r.ax = 0x3C00;
    r.cx = 0;
    r.dx = address(path);
    return dos_fails(r) ? -1 : lo(r.ax);
}

// Closes a DOS handle; false on failure, whose error is kept when `report`.
bool close_handle(int handle, bool report) {
    regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<std::uint32_t>(handle);
    return report ? !dos_fails(r) : !int21(r);
}

bool file_exists(const char* path) {
    regs a;
    a.ax = 0x4300;
    a.dx = address(path);
    return !int21(a);
}

// Puts the original back under its name; true when it is there.
bool restore_original(replacement& slot, std::uint32_t attributes) {
    if (!slot.moved) return true;
    if (!rename_file(slot.backup, slot.target)) return false;
    slot.moved = false;
    if (attributes != 0) set_attributes(slot.target, attributes);
    return true;
}

}  // namespace

void set_error(int code) { last_error = errno_for(code); }

bool dos_fails(regs& r) {
    if (!int21(r)) return false;
    set_error(lo(r.ax));
    return true;
}
void set_errno(int code) { last_error = code; }

void abandon_replacements() {
    for (replacement& r : replacements)
        if (r.in_use) dos::file_abandon_replacement(r.handle);
}

}  // namespace dos16

namespace dos {

using namespace dos16;

int file_open(const char* path, open_mode mode) {
    regs r;
    r.ax = mode == open_mode::read_only ? 0x3D00 : 0x3D02;
    r.dx = address(path);
    if (dos_fails(r)) return -1;
    const int handle = lo(r.ax);
    if (mode == open_mode::read_write_truncate) {
        // A write of no bytes cuts the file at the current position.
        regs t;
        t.ax = 0x4000;
        t.bx = static_cast<std::uint32_t>(handle);
        if (dos_fails(t)) {
            file_close(handle);
            return -1;
        }
    }
    return handle;
}

int file_seek(int handle, std::uint32_t offset) {
    regs r;
    r.ax = 0x4200;
    r.bx = static_cast<std::uint32_t>(handle);
    r.cx = offset >> 16;
    r.dx = offset & 0xFFFF;
    return dos_fails(r) ? -1 : 0;
}

std::int32_t file_read(int handle, void* buffer, std::uint32_t count) {
    auto* at = static_cast<char*>(buffer);
    std::int32_t total = 0;
    while (count > 0) {
        const std::uint32_t chunk = count < 0x8000 ? count : 0x8000;
        regs r;
        r.ax = 0x3F00;
        r.bx = static_cast<std::uint32_t>(handle);
        r.cx = chunk;
        r.dx = address(at);
        if (dos_fails(r)) return total > 0 ? total : -1;
        const std::uint16_t got = lo(r.ax);
        total += got;
        if (got < chunk) break;
        at += got;
        count -= got;
    }
    return total;
}

std::int32_t file_write(int handle, const void* buffer, std::uint32_t count) {
    const auto* at = static_cast<const char*>(buffer);
    std::int32_t total = 0;
    while (count > 0) {  // never a write of 0 bytes: DOS would cut the file
        const std::uint32_t chunk = count < 0x8000 ? count : 0x8000;
        regs r;
        r.ax = 0x4000;
        r.bx = static_cast<std::uint32_t>(handle);
        r.cx = chunk;
        r.dx = address(at);
        if (dos_fails(r)) return total > 0 ? total : -1;
        const std::uint16_t put = lo(r.ax);
        total += put;
        if (put < chunk) {
            set_error(39);  // the disk is full
            break;
        }
        at += put;
        count -= put;
    }
    return total;
}

int file_close(int handle) {
    if (replacement_of(handle) != nullptr) return file_abandon_replacement(handle);  // closed without a commit
    return close_handle(handle, true) ? 0 : -1;
}

int file_create_replacement(const char* path) {
    replacement* slot = nullptr;
    for (replacement& r : replacements)
        if (!r.in_use) slot = &r;
    const std::size_t length = std::strlen(path);
    if (slot == nullptr || length + 1 > sizeof slot->target) {
        set_error(slot == nullptr ? 4 : 3);
        return -1;
    }
    if (!side_name(path, '$', slot->temporary, sizeof slot->temporary)) return -1;
    const int handle = create_file(slot->temporary);
    if (handle < 0) return -1;
    std::memcpy(slot->target, path, length + 1);
    slot->in_use = true;
    slot->handle = handle;
    slot->closed = false;
    slot->moved = false;
    return slot->handle;
}

// DOS has no links: the name stands for the file it was opened by, and
// the handle is given up for the new file's.
int file_create_replacement_of(int handle, const char* path) {
    const int replacement_handle = file_create_replacement(path);
    if (replacement_handle >= 0) close_handle(handle, false);
    return replacement_handle;
}

int file_commit_replacement(int handle) {
    replacement* slot = replacement_of(handle);
    if (slot == nullptr) {
        set_error(6);
        return -1;
    }
    if (!slot->closed) {
        slot->closed = true;  // DOS frees the handle even when it reports a failure
        if (!close_handle(handle, true)) return -1;
    }
    regs a;
    a.ax = 0x4300;
    a.dx = address(slot->target);
    const bool exists = !int21(a);
    const std::uint32_t attributes = exists ? (lo(a.cx) & 0x27) : 0;
    if (exists) {
        if (!side_name(slot->target, '~', slot->backup, sizeof slot->backup)) return -1;
        remove_file(slot->backup);  // left by an earlier rewrite
        if ((attributes & 0x01) != 0) set_attributes(slot->target, attributes & ~0x01u);
        if (!rename_file(slot->target, slot->backup)) {
            if ((attributes & 0x01) != 0) set_attributes(slot->target, attributes);
            return -1;
        }
        slot->moved = true;
    }
    if (!rename_file(slot->temporary, slot->target)) {
        const int error = last_error;
        restore_original(*slot, attributes);
        last_error = error;
        return -1;
    }
    if (exists) {
        set_attributes(slot->backup, 0);
        remove_file(slot->backup);
        if (attributes != 0) set_attributes(slot->target, attributes);
    }
    slot->in_use = false;
    return 0;
}

// A reset between the two renames of a commit leaves the original under
// its side name and no file under its own: it is put back. Then the side
// names of the rewrite are freed.
void file_mend_rewrite(const char* path) {
    char side[sizeof replacement::target];
    if (side_name(path, '~', side, sizeof side)) {
        if (!file_exists(path)) rename_file(side, path);
        remove_file(side);
    }
    if (side_name(path, '$', side, sizeof side)) remove_file(side);
}

int file_abandon_replacement(int handle) {
    replacement* slot = replacement_of(handle);
    if (slot == nullptr) {
        set_error(6);
        return -1;
    }
    if (!slot->closed) close_handle(handle, false);
    remove_file(slot->temporary);
    const bool back = restore_original(*slot, 0);
    slot->in_use = false;
    return back ? 0 : -1;
}

int error_code() { return last_error; }

const char* error_message(int code) {
    switch (code) {
    case 0: return "Success";
    case ENOENT: return "No such file or directory";
    case detail::no_more_files: return "No more files";
    case EMFILE: return "Too many open files";
    case EACCES: return "Permission denied";
    case EBADF: return "Bad file descriptor";
    case ENOMEM: return "Cannot allocate memory";
    case ENODEV: return "No such device";
    case EROFS: return "Read-only file system";
    case EAGAIN: return "Resource temporarily unavailable";
    case EIO: return "Input/output error";
    case ENOSPC: return "No space left on device";
    case EEXIST: return "File exists";
    case ENOEXEC: return "Exec format error";
    case E2BIG: return "Argument list too long";
    default: return "Invalid argument";
    }
}

}  // namespace dos
