// The memory search's scan of the whole wrapped address space (2,258,532,704
// paragraphs) on the host's emulated PC, with the fast exact method and
// with the literal byte loop, in one run; then both over a few wraps with
// planted matches, to show that they agree.
//
// The literal loop takes minutes for the whole range, so by default it runs
// a part of it and the figure for the whole is extrapolated; --full runs
// it all. Prints figures only; it never passes or fails on time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/pty_console.h"
#include "bench/timing.h"
#include "kavril/memory_scan.h"
#include "platform/dos.h"
#include "platform/host/terminal_control.h"
#include "tests/support/literal_memory_scan.h"

namespace {

constexpr std::uint64_t last_paragraph = 2258532704;
constexpr std::uint32_t wrap = 65536;

using bench::drain;
using bench::now_seconds;

struct record {
    std::vector<std::uint64_t> matches;
    std::uint64_t key_checks = 0;
    // A key is typed on the terminal at this key check (0: never), and
    // when it was typed and noticed.
    std::uint64_t type_at_check = 0;
    int terminal = -1;
    double typed = 0, noticed = 0;
};

std::uint8_t read(void*, std::uint32_t segment, std::uint8_t offset) {
    return dos::peek_byte(static_cast<std::uint16_t>(segment), offset);
}
bool key_waiting(void* c) {
    auto& r = *static_cast<record*>(c);
    if (++r.key_checks == r.type_at_check) {
        [[maybe_unused]] const ssize_t sent = write(r.terminal, "\x1bq", 2);  // the calculator's cancel key (Alt+q)
        r.typed = now_seconds();
    }
    return dos::key_waiting();
}
scan_step key_pressed(void* c, scan_place) {
    static_cast<record*>(c)->noticed = now_seconds();
    const dos::key_code k = dos::wait_key();
    return k == 0x011B || k == 0x0100 ? scan_step::abort : scan_step::go_on;
}
scan_step matched(void* c, std::uint64_t start, scan_place) {
    static_cast<record*>(c)->matches.push_back(start);
    return scan_step::go_on;
}

struct run {
    double seconds;
    scan_end end;
    record rec;
};

template <typename Scan>
run timed(Scan scan, const scan_space& space, const char* pattern, record rec = {}) {
    run r{};
    r.rec = rec;
    const scan_hooks hooks{&r.rec, read, key_waiting, key_pressed, matched};
    const double start = now_seconds();
    r.end = scan(space, hooks, reinterpret_cast<const std::uint8_t*>(pattern), static_cast<int>(std::strlen(pattern)), 0);
    r.seconds = now_seconds() - start;
    return r;
}

void plant(std::uint32_t linear, const char* bytes) {
    for (std::size_t i = 0; bytes[i] != 0; ++i) {
        const std::uint32_t at = (linear + static_cast<std::uint32_t>(i)) & 0xFFFFF;
        dos::poke_byte(static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 15), static_cast<std::uint8_t>(bytes[i]));
    }
}

int report = -1;  // the real standard output; the console has a pseudo-terminal

}  // namespace

int main(int argc, char** argv) {
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    ::setenv("KAVRIL_EMULATE_HARDWARE", "1", 1);  // never the real devices
    // The console on a pseudo-terminal, as a user runs the tool: key checks
    // take the terminal's cheap path, video memory is its screen.
    report = dup(STDOUT_FILENO);
    const int master = bench::console_on_pty("memory_scan_bench", report);
    if (master < 0) return 1;
    // Memory that keeps the literal loop busy: partial matches everywhere.
    for (std::uint32_t at = 0x10000; at < 0x90000; at += 7) plant(at, "kav");
    const char* absent = "kavril";

    dprintf(report, "memory search, whole scan with no match: %llu paragraphs of 16 bytes on the emulated PC\n",
                static_cast<unsigned long long>(last_paragraph));
    const scan_space whole{wrap, last_paragraph};
    const run fast = timed(scan_memory, whole, absent);
    dprintf(report, "  fast exact scan:  %10.4f s  (ended at paragraph %llu, %llu key checks)\n", fast.seconds,
                static_cast<unsigned long long>(fast.end.at.paragraph), static_cast<unsigned long long>(fast.rec.key_checks));

    const std::uint64_t part = full ? last_paragraph : 16ull * wrap;
    const run literal = timed(test_support::literal_scan, {wrap, part}, absent);
    const double literal_whole = literal.seconds * static_cast<double>(last_paragraph) / static_cast<double>(part);
    if (full) {
        dprintf(report, "  literal byte loop: %9.1f s  (ended at paragraph %llu)\n", literal.seconds,
                    static_cast<unsigned long long>(literal.end.at.paragraph));
    } else {
        dprintf(report, "  literal byte loop: %9.1f s  (extrapolated from %llu wraps in %.2f s; --full runs it all)\n",
                    literal_whole, static_cast<unsigned long long>(part / wrap), literal.seconds);
    }
    dprintf(report, "  speed-up: %.0fx\n", literal_whole / fast.seconds);

    // Planted matches, overlapping candidates and one across the wrap.
    plant(0x00100, "kavrilkavril");
    plant(0x50000, "kkavril");
    plant(0xFFFFD, "kavril");
    const scan_space few{wrap, 3ull * wrap + 1234};
    const run fast_few = timed(scan_memory, few, absent);
    const run literal_few = timed(test_support::literal_scan, few, absent);
    const bool same = fast_few.rec.matches == literal_few.rec.matches &&
                      fast_few.end.at.paragraph == literal_few.end.at.paragraph &&
                      fast_few.end.at.offset == literal_few.end.at.offset && fast_few.end.aborted == literal_few.end.aborted;
    dprintf(report, "three wraps with %zu matches: fast %.4f s, literal %.2f s, identical results: %s\n",
                fast_few.rec.matches.size(), fast_few.seconds, literal_few.seconds, same ? "yes" : "NO");

    // A key typed during a long scan (a match in every wrap keeps it going).
    record typing;
    typing.type_at_check = 200;
    typing.terminal = master;
    const run stopped = timed(scan_memory, whole, "kavrilkavril", typing);
    dprintf(report, "a key typed during a long scan: %s after %.3f ms, at paragraph %llu\n",
            stopped.end.aborted ? "noticed" : "NOT noticed", (stopped.rec.noticed - stopped.rec.typed) * 1e3,
            static_cast<unsigned long long>(stopped.end.at.paragraph));
    dos::host::terminal_finish();
    drain(master);
    return same ? 0 : 1;
}
