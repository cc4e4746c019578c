// BACKEND.COM: the DOS backend's own services on a real DOS, printed one
// result a line, for the DOS suite to hold against an expected screen.
// Run without arguments it checks files, searches, the command
// interpreter, memory and the clock, then replaces itself with itself
// (a .COM: loaded over it, in the same PSP), which then replaces itself with
// EXIT5.EXE (run by the shrunk program, whose status 5 becomes the status).
#include <utility>
#include <array>
#include <cstdio>
#include <cstring>

#include "console/output.h"
#include "platform/dos.h"
#include "tests/dos/delay_check.h"

namespace {

// The directory of the running program, with its backslash.
void directory_of(const char* path, char* out) {
    std::size_t n = std::strlen(path);
    while (n > 0 && path[n - 1] != '\\') --n;
    std::memcpy(out, path, n);
    out[n] = 0;
}

void join(char* out, const char* dir, const char* name) {
    std::strcpy(out, dir);
    std::strcat(out, name);
}

// The whole of a small file as text ("" when it cannot be read).
void contents(const char* path, char* out, std::size_t size) {
    out[0] = 0;
    const int h = dos::file_open(path, dos::open_mode::read_only);
    if (h < 0) return;
    const std::int32_t n = dos::file_read(h, out, static_cast<std::uint32_t>(size - 1));
    dos::file_close(h);
    out[n < 0 ? 0 : n] = 0;
    for (char* p = out; *p != 0; ++p)
        if (*p == '\r' || *p == '\n') *p = 0;
}

void write_file(int h, const char* text) { dos::file_write(h, text, static_cast<std::uint32_t>(std::strlen(text))); }

void files(const char* dir) {
    char path[128], text[64];
    join(path, dir, "NONE.DAT");
    const int missing = dos::file_open(path, dos::open_mode::read_only);
    print("open missing: %d, %s\n", missing, dos::error_message(dos::error_code()));

    join(path, dir, "NEW.DAT");
    int h = dos::file_create_replacement(path);
    write_file(h, "hello");
    print("new file committed: %d", dos::file_commit_replacement(h));
    contents(path, text, sizeof text);
    print(", reads \"%s\"\n", text);

    h = dos::file_create_replacement(path);
    write_file(h, "abandoned");
    dos::file_abandon_replacement(h);
    contents(path, text, sizeof text);
    print("abandoned: reads \"%s\"", text);
    h = dos::file_create_replacement(path);
    write_file(h, "world, and more");
    dos::file_commit_replacement(h);
    contents(path, text, sizeof text);
    print(", replaced: \"%s\"\n", text);

    h = dos::file_open(path, dos::open_mode::read_write);
    char part[6] = {};
    dos::file_seek(h, 7);
    const std::int32_t got = dos::file_read(h, part, 3);
    dos::file_close(h);
    print("seek 7, read %d: \"%s\"", static_cast<int>(got), part);
    h = dos::file_open(path, dos::open_mode::read_write_truncate);
    dos::file_close(h);
    dos::find_record r{};
    dos::find_first(path, r, 0x27);
    print(", truncated to %u bytes\n", static_cast<unsigned>(r.size));

    // A rewrite cut short between the renames of its commit: the original
    // under its side name, the new file under its own, nothing as CUT.BIN.
    join(path, dir, "CUT.~BI");
    h = dos::file_create_replacement(path);
    write_file(h, "old");
    dos::file_commit_replacement(h);
    join(path, dir, "CUT.$BI");
    h = dos::file_create_replacement(path);
    write_file(h, "new");
    dos::file_commit_replacement(h);
    join(path, dir, "CUT.BIN");
    dos::file_mend_rewrite(path);
    contents(path, text, sizeof text);
    join(path, dir, "CUT.*");
    int left = 0;
    for (int found = dos::find_first(path, r, 0x27); found == 0; found = dos::find_next(r)) ++left;
    print("cut rewrite mended: \"%s\", %d file of its name\n", text, left);
}

void searches(const char* dir) {
    char pattern[128], inner[128];
    join(pattern, dir, "*.COM");
    join(inner, dir, "*.DAT");
    std::array<std::array<char, 13>, 8> names{};
    std::size_t count = 0;
    int inner_found = 0;
    dos::find_record r{};
    for (int found = dos::find_first(pattern, r, 0x27); found == 0; found = dos::find_next(r)) {
        if (count < names.size()) std::memcpy(names[count++].data(), r.name, 13);
        // A search inside the search: each keeps its own place.
        dos::find_record q{};
        for (int f = dos::find_first(inner, q, 0x27); f == 0; f = dos::find_next(q)) ++inner_found;
    }
    // In name order (DOS gives directory order).
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && std::strcmp(names[j - 1].data(), names[j].data()) > 0; --j)
            std::swap(names[j - 1], names[j]);
    print("*.COM:");
    for (std::size_t i = 0; i < count; ++i) print(" %s", names[i].data());
    print(" (*.DAT %d times)\n", inner_found);
}

void commands(const char* dir) {
    char line[128], path[128], text[64];
    join(path, dir, "OUT.TXT");
    std::strcpy(line, "ECHO hi>");
    std::strcat(line, path);
    const int status = dos::run_command(line);
    contents(path, text, sizeof text);
    print("command: status %d, wrote \"%s\"\n", status, text);
    // Output of a command lands on the screen at the cursor; an entry added
    // (twice) reaches the command with its last value.
    print("command output: ");
    dos::add_environment("KAVRIL_CHECK=first");
    dos::add_environment("KAVRIL_CHECK=second");
    const int shown = dos::run_command("SET KAVRIL_CHECK");
    print("status %d\n", shown);
    char cwd[80];
    print("current directory: %d %s\n", dos::current_directory(cwd, sizeof cwd), cwd);
}

void machine() {
    static std::uint8_t target[4] = {1, 2, 3, 4};
    // A byte of the program's own, by its segment:offset.
    std::uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    const auto offset = static_cast<std::uint16_t>(reinterpret_cast<std::uint32_t>(target) + 1);
    dos::poke_byte(ds, offset, 0x5A);
    print("poke: %02x, peek: %02x, wrapped peek %s\n", target[1], dos::peek_byte(ds, offset),
          dos::peek_byte(0xFFFF, 0x0010) == dos::peek_byte(0, 0) ? "same" : "differs");
    // A block read gives what peeks give, across the megabyte's end too,
    // and a copy from just below its own buffer gets the bytes as they were.
    std::uint8_t block[40];
    dos::peek_block(0xFFFEC, block, sizeof block);
    bool same = true;
    for (std::uint32_t i = 0; i < sizeof block; ++i) {
        const std::uint32_t at = (0xFFFEC + i) & 0xFFFFF;
        same = same && block[i] == dos::peek_byte(static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 15));
    }
    static std::uint8_t area[48];
    for (std::uint8_t i = 0; i < sizeof area; ++i) area[i] = i;
    dos::peek_block(static_cast<std::uint32_t>(ds) * 16 + reinterpret_cast<std::uint32_t>(area), area + 8, 32);
    bool kept = true;
    for (std::uint8_t i = 0; i < 32; ++i) kept = kept && area[8 + i] == i;
    print("block read: %s, over its own buffer: %s\n", same ? "same" : "differs", kept ? "kept" : "spoilt");
    // A colour and a character poked into text video memory stay when
    // their row is drawn again: the attribute of this row's first cell, the
    // character of its 70th.
    print("video poke: ");
    const dos::text_info here = dos::read_text_info();
    const auto cell = static_cast<std::uint16_t>((here.cury - 1) * 160);
    dos::poke_byte(0xB800, static_cast<std::uint16_t>(cell + 1), 0x1E);
    dos::poke_byte(0xB800, static_cast<std::uint16_t>(cell + 138), 'Q');
    print("drawn again, ");
    dos::console_flush();
    print("attribute %02x, character %c\n", dos::peek_byte(0xB800, static_cast<std::uint16_t>(cell + 1)),
          dos::peek_byte(0xB800, static_cast<std::uint16_t>(cell + 138)));
    dos::date d{};
    dos::get_date(d);
    dos::time t{};
    dos::get_time(t);
    const bool sane = d.year >= 1980 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && t.hour < 24 &&
                      t.minute < 60 && t.second < 60 && t.hundredths < 100;
    print("date and time: %s\n", sane ? "valid" : "INVALID");
    check_delay();
    dos::randomize();
    bool in_range = true;
    for (int i = 0; i < 1000; ++i) in_range = in_range && dos::random_below(6) < 6 && dos::random_below(6) >= 0;
    print("random: %s, memory free: %s\n", in_range ? "in range" : "OUT OF RANGE",
          dos::free_memory() > 16 * 1024 ? "enough" : "TOO LITTLE");
    void* a = dos::zalloc(1000);
    void* b = dos::zalloc(70000);
    print("allocations: %s %s\n", a != nullptr ? "yes" : "no", b != nullptr ? "yes" : "no");
    dos::zfree(a);
}

}  // namespace

int program_main(int argc, char** argv) {
    std::uint16_t psp;  // the code's segment is the PSP's
    asm volatile("movw %%cs, %0" : "=r"(psp));
    char psp_text[8];
    snprintf(psp_text, sizeof psp_text, "%04X", psp);
    char dir[128];
    directory_of(argv[0], dir);
    if (argc > 2 && std::strcmp(argv[1], "replaced") == 0) {
        print("replaced: %d arguments:", argc);
        for (int i = 1; i < argc - 1; ++i) print(" [%s]", argv[i]);
        print(", PSP %s, path %s\n", std::strcmp(argv[argc - 1], psp_text) == 0 ? "the same" : "DIFFERENT",
              std::strcmp(dir, "") == 0 ? "MISSING" : "with its directory");
        // The keys go on where the first run left them.
        print("next key %04x\n", dos::wait_key());
        char exe[128];
        join(exe, dir, "EXIT5");
        const char* none[] = {exe, nullptr};
        dos::replace_program(exe, none);
        print("replace by EXIT5.EXE failed\n");
        return 1;
    }
    dos::clear_screen();
    const bool waiting = dos::key_waiting();
    print("BACKEND %d: key waiting %d, key %04x\n", argc, waiting ? 1 : 0, dos::wait_key());
    files(dir);
    searches(dir);
    commands(dir);
    machine();
    const char* nowhere[] = {"C:\\NOWHERE", nullptr};
    print("replace missing: %d\n", dos::replace_program("C:\\NOWHERE", nowhere));
    char self[128];
    std::strcpy(self, argv[0]);
    char* dot = std::strrchr(self, '.');
    if (dot != nullptr) *dot = 0;  // found again with ".COM"
    const char* again[] = {self, "replaced", "two", psp_text, nullptr};
    dos::replace_program(self, again);
    print("replace failed\n");
    return 1;
}
