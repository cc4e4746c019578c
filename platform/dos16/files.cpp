// DOS files through int 21h, always in binary (handles do no translation),
// and the errors of the services as errno-style codes and messages.
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

int last_error = 0;

std::uint32_t address(const void* p) { return reinterpret_cast<std::uint32_t>(p); }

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

// Calls int 21h; on failure keeps the error and gives true.
bool dos_fails(regs& r) {
    if (!int21(r)) return false;
    set_error(lo(r.ax));
    return true;
}

// Files being written in place of others.
struct replacement {
    int handle = -1;
    char temporary[80] = {};
    char target[80] = {};
};
replacement replacements[2];

bool remove_file(const char* path) {
    regs r;
    r.ax = 0x4100;
    r.dx = address(path);
    return !dos_fails(r);
}

}  // namespace

void set_error(int code) { last_error = errno_for(code); }
void set_errno(int code) { last_error = code; }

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
    regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<std::uint32_t>(handle);
    return dos_fails(r) ? -1 : 0;
}

// A new file with a name of DOS's choosing in the original's directory.
int file_create_replacement(const char* path) {
    replacement* slot = nullptr;
    for (replacement& r : replacements)
        if (r.handle < 0) slot = &r;
    const std::size_t length = std::strlen(path);
    if (slot == nullptr || length + 1 > sizeof slot->target) {
        set_error(4);
        return -1;
    }
    std::size_t dir = length;
    while (dir > 0 && path[dir - 1] != '\\' && path[dir - 1] != ':') --dir;
    if (dir + 14 > sizeof slot->temporary) {
        set_error(3);
        return -1;
    }
    std::memcpy(slot->temporary, path, dir);
    slot->temporary[dir] = 0;
    regs r;
    r.ax = 0x5A00;
    r.cx = 0;
    r.dx = address(slot->temporary);
    if (dos_fails(r)) return -1;
    std::memcpy(slot->target, path, length + 1);
    slot->handle = lo(r.ax);
    return slot->handle;
}

int file_commit_replacement(int handle) {
    for (replacement& slot : replacements) {
        if (slot.handle != handle || handle < 0) continue;
        slot.handle = -1;
        if (file_close(handle) != 0) {
            remove_file(slot.temporary);
            return -1;
        }
        // DOS renames only to a free name: the original goes first, and
        // keeps its attributes on the new file.
        regs a;
        a.ax = 0x4300;
        a.dx = address(slot.target);
        const bool had = !int21(a);
        const std::uint32_t attributes = had ? (lo(a.cx) & 0x27) : 0;
        if (had && (attributes & 0x01) != 0) {
            regs w;
            w.ax = 0x4301;
            w.cx = attributes & ~0x01u;
            w.dx = address(slot.target);
            int21(w);
        }
        if (had && !remove_file(slot.target)) {
            remove_file(slot.temporary);
            return -1;
        }
        regs n;
        n.ax = 0x5600;
        n.dx = address(slot.temporary);
        n.di = address(slot.target);
        if (dos_fails(n)) return -1;  // the new content stays under the temporary name
        if (attributes != 0) {
            regs w;
            w.ax = 0x4301;
            w.cx = attributes;
            w.dx = address(slot.target);
            int21(w);
        }
        return 0;
    }
    set_error(6);
    return -1;
}

void file_abandon_replacement(int handle) {
    for (replacement& slot : replacements) {
        if (slot.handle != handle || handle < 0) continue;
        slot.handle = -1;
        file_close(handle);
        remove_file(slot.temporary);
    }
}

int error_code() { return last_error; }

const char* error_message(int code) {
    switch (code) {
    case 0: return "Success";
    case ENOENT: return "No such file or directory";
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
