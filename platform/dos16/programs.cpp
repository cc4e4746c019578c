// Programs, the command interpreter, the environment that commands get,
// the current directory and the end of the program.
//
// DOS has no service that loads one program over another. A replacement
// by a .COM program (kavril and explorer handing over to each other) is a
// real load-over: the new image is read over the old one in the same
// memory and PSP, with an environment that names it (in the old block
// where it fits), and started as DOS starts a .COM. Any other program (an
// .EXE) is run the closest way DOS allows: the program shrinks to its
// startup part (about 1 KiB with its PSP), runs the other program in the
// memory it gave back, and ends with that program's exit status as soon as
// it ends.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

// The offset of a piece of code in the code segment.
std::uint32_t code_address(void (*f)()) { return reinterpret_cast<std::uint32_t>(f); }

// Bytes into the PSP (in the code's segment, not the data's).
void to_psp(std::uint16_t offset, const void* bytes, std::size_t count) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i) far_poke(psp_segment(), static_cast<std::uint16_t>(offset + i), b[i]);
}

// Two blank file control blocks at PSP:5Ch and PSP:6Ch.
void blank_psp_fcbs() {
    std::uint8_t fcbs[32] = {};
    std::memset(fcbs + 1, ' ', 11);
    std::memset(fcbs + 17, ' ', 11);
    to_psp(0x5C, fcbs, sizeof fcbs);
}

// The Ctrl-C vector the program found (and that the programs it runs get).
std::uint16_t break_offset = 0, break_segment = 0;

void set_break_vector(std::uint16_t offset, std::uint16_t segment) {
    asm volatile("cli");
    far_poke(0, 0x8C, static_cast<std::uint8_t>(offset));
    far_poke(0, 0x8D, static_cast<std::uint8_t>(offset >> 8));
    far_poke(0, 0x8E, static_cast<std::uint8_t>(segment));
    far_poke(0, 0x8F, static_cast<std::uint8_t>(segment >> 8));
    asm volatile("sti");
}

void own_break_handler() {
    set_break_vector(static_cast<std::uint16_t>(code_address(dos16_break_handler)), psp_segment());
}

bool is_file(const char* path) {
    regs r;
    r.ax = 0x4300;
    r.dx = address(path);
    if (int21(r)) return false;
    return (lo(r.cx) & 0x18) == 0;
}

// `path`, or with ".COM" then ".EXE" when its name has no extension, into
// `out`; false when none of them is a file.
bool program_file(const char* path, char* out, std::size_t size) {
    const std::size_t length = std::strlen(path);
    if (length + 5 > size) {
        set_error(3);
        return false;
    }
    std::memcpy(out, path, length + 1);
    if (is_file(out)) return true;
    std::size_t name = length;
    while (name > 0 && path[name - 1] != '\\' && path[name - 1] != ':') --name;
    if (std::strchr(path + name, '.') == nullptr) {
        for (const char* extension : {".COM", ".EXE"}) {
            std::memcpy(out + length, extension, 5);
            if (is_file(out)) return true;
        }
    }
    set_error(2);
    return false;
}

// The parameter block of int 21h, 4B00h: the environment's segment, then
// the command tail and the two file control blocks as segment:offset.
void fill_parameters(std::uint8_t* block, std::uint16_t environment, std::uint16_t segment, std::uint16_t tail,
                     std::uint16_t fcbs) {
    auto word = [&](int at, std::uint32_t v) {
        block[at] = static_cast<std::uint8_t>(v);
        block[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    word(0, environment);
    word(2, tail);
    word(4, segment);
    word(6, fcbs);
    word(8, segment);
    word(10, fcbs + 16u);
    word(12, segment);
}

// A command tail: length byte, the text, CR. False when it is too long.
bool make_tail(std::uint8_t* tail, const char* const* words, const char* first) {
    std::size_t n = 0;
    auto add = [&](const char* w) {
        const std::size_t length = std::strlen(w);
        if (n + 1 + length > 126) return false;
        tail[1 + n++] = ' ';
        std::memcpy(tail + 1 + n, w, length);
        n += length;
        return true;
    };
    if (first != nullptr && !add(first)) return false;
    for (; words != nullptr && *words != nullptr; ++words)
        if (!add(*words)) return false;
    tail[0] = static_cast<std::uint8_t>(n);
    tail[1 + n] = '\r';
    return true;
}

// Entries added for commands, "NAME=value" one after the other.
char added[256];
std::size_t added_size = 0;

std::size_t name_length(const char* entry) {
    const char* equals = std::strchr(entry, '=');
    return equals == nullptr ? std::strlen(entry) : static_cast<std::size_t>(equals - entry);
}

bool is_added(const char* entry, std::size_t length) {
    for (std::size_t at = 0; at < added_size; at += std::strlen(added + at) + 1)
        if (name_length(added + at) == length && std::strncmp(added + at, entry, length) == 0) return true;
    return false;
}

// A copy of the environment with the added entries, on a paragraph
// boundary in the heap; 0 (a copy of the program's own) when none were added.
std::uint16_t command_environment(void*& block) {
    block = nullptr;
    if (added_size == 0) return 0;
    const std::uint16_t seg = far_peek_word(psp_segment(), 0x2C);
    std::size_t size = 0;
    while (seg != 0 && (far_peek(seg, static_cast<std::uint16_t>(size)) != 0 ||
                        far_peek(seg, static_cast<std::uint16_t>(size + 1)) != 0))
        ++size;
    block = dos::zalloc(size + added_size + 16 + 2);
    if (block == nullptr) return 0;
    char* out = reinterpret_cast<char*>((address(block) + 15) & ~15u);
    std::size_t n = 0;
    char entry[256];
    for (std::uint16_t at = 0; seg != 0 && far_peek(seg, at) != 0;) {
        std::size_t k = 0;
        for (; far_peek(seg, at) != 0; ++at)
            if (k + 1 < sizeof entry) entry[k++] = static_cast<char>(far_peek(seg, at));
        entry[k] = 0;
        ++at;
        if (is_added(entry, name_length(entry))) continue;
        std::memcpy(out + n, entry, k + 1);
        n += k + 1;
    }
    std::memcpy(out + n, added, added_size);
    n += added_size;
    out[n] = 0;
    if (n == 0) out[++n] = 0;
    return segment_of(out);
}

std::uint8_t command_tail[128];
std::uint8_t command_fcbs[32];
std::uint8_t command_block[16];
char command_path[128];

// The size of an open file (its position is left at the start).
std::uint32_t file_size(int handle) {
    regs r;
    r.ax = 0x4202;
    r.bx = static_cast<std::uint32_t>(handle);
    if (int21(r)) return 0;
    const std::uint32_t size = lo(r.dx) << 16 | lo(r.ax);
    dos::file_seek(handle, 0);
    return size;
}

// The fully qualified name of a path (DOS 3's TRUENAME), or the path.
void full_name(const char* path, char* out) {
    regs r;
    r.ax = 0x6000;
    r.si = address(path);
    r.di = address(out);
    if (int21(r)) std::strcpy(out, path);
}

// The paragraphs of the DOS memory block at `segment` (from its header).
std::uint16_t block_paragraphs(std::uint16_t segment) {
    return far_peek_word(static_cast<std::uint16_t>(segment - 1), 3);
}

// A DOS memory block of `paragraphs` at the top of free memory (last fit),
// out of the way of the big free block above the program; 0 on failure.
std::uint16_t allocate_high(std::uint16_t paragraphs) {
    regs get;
    get.ax = 0x5800;
    int21(get);
    regs set;
    set.ax = 0x5801;
    set.bx = 2;
    int21(set);
    regs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    const bool failed = int21(r);
    set.ax = 0x5801;
    set.bx = lo(get.ax);
    int21(set);
    return failed ? 0 : lo(r.ax);
}

// The environment for the program loaded over this one, as DOS gives one
// to a program it starts: the variables, then the program's path; 0 on
// failure. It is written over the old block where it fits there (or the
// old block can grow in place), so that the new program finds free memory
// as after a start of its own; a new block would otherwise sit right above
// the program and split free memory in two.
std::uint16_t new_environment(const char* program) {
    const std::uint16_t old = far_peek_word(psp_segment(), 0x2C);
    std::uint16_t vars = 0;
    while (old != 0 && (far_peek(old, vars) != 0 || far_peek(old, static_cast<std::uint16_t>(vars + 1)) != 0)) ++vars;
    if (old != 0) vars = static_cast<std::uint16_t>(vars + 1);  // the last variable's NUL
    const std::size_t length = std::strlen(program);
    const auto paragraphs = static_cast<std::uint16_t>((vars + 1u + 2u + length + 1u + 15) >> 4);
    std::uint16_t seg = 0;
    if (old != 0) {
        regs grow;
        grow.ax = 0x4A00;
        grow.bx = paragraphs;
        if (block_paragraphs(old) >= paragraphs || !int21_es(grow, old)) seg = old;
    }
    if (seg == 0) {
        seg = allocate_high(paragraphs);
        if (seg == 0) return 0;
        for (std::uint16_t at = 0; at < vars; ++at) far_poke(seg, at, far_peek(old, at));
    }
    std::uint16_t at = vars;
    far_poke(seg, at++, 0);
    far_poke(seg, at++, 1);
    far_poke(seg, at++, 0);
    for (std::size_t i = 0; i <= length; ++i) far_poke(seg, at++, static_cast<std::uint8_t>(program[i]));
    return seg;
}

// Loads the .COM program at `path` over this one; returns only when it is
// not a .COM that fits, before anything was changed.
void load_over(const char* path, const std::uint8_t* tail) {
    const int handle = dos::file_open(path, dos::open_mode::read_only);
    if (handle < 0) return;
    char magic[2] = {};
    const bool exe = dos::file_read(handle, magic, 2) == 2 &&
                     ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
    const std::uint32_t size = file_size(handle);
    // The loader and its stack go right above the new image, in the PSP's
    // segment, and above this program's startup part, which copies it.
    const std::uint32_t loader = (0x100 + size + 15) & ~15u;
    const std::uint32_t loader_size = code_address(dos16_com_loader_end) - code_address(dos16_com_loader);
    const bool fits = loader >= code_address(dos16_startup_end) && loader + loader_size + 256 <= 0xFFF0;
    // The memory block must hold what the new program keeps (its image
    // and a 64 KiB data segment) before the new environment is placed, so
    // that the environment does not stand in the way of its growing.
    const std::uint32_t have = static_cast<std::uint32_t>(data_segment() - psp_segment()) + 0x1000;
    const std::uint32_t want = ((0x100 + size + 15) >> 4) + 0x1000;
    regs grow;
    grow.ax = 0x4A00;
    grow.bx = want > have ? want : have;
    const bool room = !int21_es(grow, psp_segment());
    char program[128];
    full_name(path, program);
    const std::uint16_t environment = exe || size == 0 || !fits || !room ? 0 : new_environment(program);
    if (environment == 0) {
        dos::file_close(handle);
        return;
    }
    // From here on there is no way back.
    const std::uint16_t old = far_peek_word(psp_segment(), 0x2C);
    far_poke(psp_segment(), 0x2C, static_cast<std::uint8_t>(environment));
    far_poke(psp_segment(), 0x2D, static_cast<std::uint8_t>(environment >> 8));
    if (old != 0 && old != environment) {
        regs r;
        r.ax = 0x4900;
        int21_es(r, old);
    }
    to_psp(0x80, tail, 128);
    blank_psp_fcbs();
    set_break_vector(break_offset, break_segment);
    dos16_load_over(static_cast<std::uint32_t>(handle), size, loader);
}

}  // namespace

void programs_start() {
    break_offset = far_peek_word(psp_segment(), 0x0E);
    break_segment = far_peek_word(psp_segment(), 0x10);
    own_break_handler();
}

}  // namespace dos16

namespace dos {

using namespace dos16;

int replace_program(const char* path, const char* const argv[]) {
    char file[128];
    if (!program_file(path, file, sizeof file)) return -1;
    std::uint8_t tail[128];
    if (!make_tail(tail, argv == nullptr || argv[0] == nullptr ? nullptr : argv + 1, nullptr)) {
        set_errno(E2BIG);
        return -1;
    }
    test_mode_hand_over();
    console_hand_over();
    load_over(file, tail);
    // Not one of ours: in the test mode the run ends here.
    char ending[sizeof "replaced " + sizeof file] = "replaced ";
    std::strcat(ending, file);
    test_mode_finish(ending);
    // The tail and the file control blocks go into the PSP, which stays.
    to_psp(0x80, tail, sizeof tail);
    blank_psp_fcbs();
    std::uint8_t block[16] = {};
    fill_parameters(block, 0, psp_segment(), 0x80, 0x5C);
    set_break_vector(break_offset, break_segment);
    const std::uint32_t keep = (code_address(dos16_startup_end) + 15) >> 4;
    const std::int32_t result = dos16_exec(file, block, keep);
    // Only a failure comes back.
    own_break_handler();
    set_error(static_cast<int>(-1 - result));
    console_resume();
    return -1;
}

int run_command(const char* line) {
    char comspec[128];
    if (!environment_value("COMSPEC", comspec, sizeof comspec)) std::strcpy(comspec, "\\COMMAND.COM");
    const char* words[] = {line, nullptr};
    if (!make_tail(command_tail, words, "/C")) {
        set_errno(E2BIG);
        return -1;
    }
    std::strcpy(command_path, comspec);
    void* environment = nullptr;
    const std::uint16_t env = command_environment(environment);
    std::memset(command_fcbs, 0, sizeof command_fcbs);
    std::memset(command_fcbs + 1, ' ', 11);
    std::memset(command_fcbs + 17, ' ', 11);
    fill_parameters(command_block, env, data_segment(), static_cast<std::uint16_t>(address(command_tail)),
                    static_cast<std::uint16_t>(address(command_fcbs)));
    console_hand_over();
    set_break_vector(break_offset, break_segment);
    const std::int32_t result = dos16_exec(command_path, command_block, 0);
    own_break_handler();
    dos::zfree(environment);
    console_resume();
    if (result < 0) {
        set_error(static_cast<int>(-1 - result));
        return -1;
    }
    return static_cast<int>(result);
}

int add_environment(const char* entry) {
    const std::size_t length = std::strlen(entry);
    if (std::strchr(entry, '=') == nullptr) {
        set_errno(EINVAL);
        return -1;
    }
    // A name added again takes its new value.
    const std::size_t name = name_length(entry);
    for (std::size_t at = 0; at < added_size;) {
        const std::size_t size = std::strlen(added + at) + 1;
        if (name_length(added + at) == name && std::strncmp(added + at, entry, name) == 0) {
            std::memmove(added + at, added + at + size, added_size - at - size);
            added_size -= size;
        } else {
            at += size;
        }
    }
    if (added_size + length + 1 > sizeof added) {
        set_error(8);
        return -1;
    }
    std::memcpy(added + added_size, entry, length + 1);
    added_size += length + 1;
    return 0;
}

int current_directory(char* buffer, std::size_t size) {
    regs d;
    d.ax = 0x1900;
    int21(d);
    char dir[64];
    regs r;
    r.ax = 0x4700;
    r.dx = 0;
    r.si = address(dir);
    if (dos_fails(r)) return -1;
    const std::size_t length = std::strlen(dir);
    if (length + 4 > size) return -1;
    buffer[0] = static_cast<char>('A' + (d.ax & 0xFF));
    buffer[1] = ':';
    buffer[2] = '\\';
    std::memcpy(buffer + 3, dir, length + 1);
    return 0;
}

void exit_program(int status) {
    char ending[12];
    std::snprintf(ending, sizeof ending, "exit %u", static_cast<unsigned>(status) & 0xFF);
    test_mode_finish(ending);
    abandon_replacements();
    console_hand_over();
    regs r;
    r.ax = 0x4C00 | (static_cast<unsigned>(status) & 0xFF);
    int21(r);
    for (;;) {
    }
}

}  // namespace dos
