// The memory search's scan of the whole wrapped address space (2,258,532,704
// paragraphs) on the host's emulated PC, with the fast exact method, beside
// memmem over the same megabyte and the literal byte loop; then both scans
// over a few wraps with planted matches, and a key typed during a long scan.
//
// The literal loop takes minutes for the whole range, so it runs a part of
// it and the figure for the whole is extrapolated (--full runs it all).
// Every result is checked: the whole scan ends at the last paragraph
// without a match, memmem finds nothing either, the planted matches are
// found where they were planted and the fast scan's matches and end equal
// the literal loop's, the typed key stops the scan. A wrong one is named
// and the exit status is 1; times never decide it.
//   --quick    a smaller part for the literal loop and fewer rounds
//   --corrupt  spoils one result, to show that the checks catch it
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
constexpr std::uint32_t megabyte = wrap * 16;

using bench::drain;
using bench::now_seconds;

int report = -1;  // the real standard output; the console has a pseudo-terminal
int failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    dprintf(report, "WRONG: %s\n", what);
    ++failures;
}

struct record {
    std::vector<std::uint64_t> matches;
    std::uint64_t key_checks = 0;
    // A key is typed on the terminal at this key check (0: never), and
    // when it was typed and noticed.
    std::uint64_t type_at_check = 0;
    int terminal = -1;
    double typed = 0, noticed = 0;
};

void read(void*, std::uint64_t at, std::uint8_t* out, std::uint32_t count) {
    const auto linear = static_cast<std::uint32_t>(at % megabyte);
    if (count == 1) {  // the literal loop: a byte at a time, as it always read
        *out = dos::peek_byte(static_cast<std::uint16_t>(linear >> 4), static_cast<std::uint16_t>(linear & 15));
        return;
    }
    dos::peek_block(linear, out, count);
}
bool key_waiting(void* c, std::uint64_t) {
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
std::uint32_t live_version(void*) { return dos::live_memory_version(); }

// The live stretches and the blocks, as the memory tool gives them.
struct tool_space {
    scan_range live[scan_most_live_ranges];
    int live_count = 0;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(scan_check_paragraphs * 16 + 256);
    tool_space() { live_count = dos::live_memory(live, scan_most_live_ranges); }
    scan_space space(std::uint64_t end) {
        return {wrap, end, live, live_count, buffer.data(), static_cast<std::uint32_t>(buffer.size())};
    }
};

struct run {
    double seconds;
    scan_end end;
    record rec;
};

template <typename Scan>
run timed(Scan scan, const scan_space& space, const char* pattern, record rec = {}) {
    run r{};
    r.rec = rec;
    const scan_hooks hooks{&r.rec, read, key_waiting, key_pressed, matched, live_version};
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print_times(const char* what, const std::vector<double>& seconds) {
    dprintf(report, "  %-22s median %8.3f ms  (%zu runs, %.3f to %.3f ms)\n", what, median(seconds) * 1e3, seconds.size(),
            *std::min_element(seconds.begin(), seconds.end()) * 1e3, *std::max_element(seconds.begin(), seconds.end()) * 1e3);
}

bool same(const run& a, const run& b) {
    return a.rec.matches == b.rec.matches && a.end.at.paragraph == b.end.at.paragraph && a.end.at.offset == b.end.at.offset &&
           a.end.aborted == b.end.aborted;
}

}  // namespace

int main(int argc, char** argv) {
    bool full = false, quick = false, corrupt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) full = true;
        else if (std::strcmp(argv[i], "--quick") == 0) quick = true;
        else if (std::strcmp(argv[i], "--corrupt") == 0) corrupt = true;
        else {
            std::fprintf(stderr, "usage: memory_scan_bench [--quick] [--corrupt] [--full]\n");
            return 2;
        }
    }
    ::setenv("KAVRIL_EMULATE_HARDWARE", "1", 1);  // never the real devices
    // The console on a pseudo-terminal, as a user runs the tool: key checks
    // take the terminal's cheap path, video memory is its screen.
    report = dup(STDOUT_FILENO);
    const int master = bench::console_on_pty("memory_scan_bench", report);
    if (master < 0) return 1;
    // Memory that keeps a byte loop busy: partial matches everywhere.
    for (std::uint32_t at = 0x10000; at < 0x90000; at += 7) plant(at, "kav");
    const char* absent = "kavril";
    tool_space tool;
    const int rounds = quick ? 3 : 11;

    dprintf(report, "memory search, whole scan with no match: %llu paragraphs of 16 bytes on the emulated PC\n",
            static_cast<unsigned long long>(last_paragraph));
    std::vector<double> fast_times;
    run fast{};
    for (int i = 0; i < rounds; ++i) {
        fast = timed(scan_memory, tool.space(last_paragraph), absent);
        fast_times.push_back(fast.seconds);
    }
    if (corrupt) fast.end.at.paragraph -= 1;
    print_times("fast exact scan:", fast_times);
    dprintf(report, "  (ended at paragraph %llu after %llu key checks)\n", static_cast<unsigned long long>(fast.end.at.paragraph),
            static_cast<unsigned long long>(fast.rec.key_checks));
    check(fast.end.at.paragraph == last_paragraph && fast.end.at.offset == 0 && !fast.end.aborted,
          "the whole scan did not end at the last paragraph");
    check(fast.rec.matches.empty(), "the whole scan found a match that is nowhere");

    // memmem over the same megabyte, as it reads at the start.
    std::vector<std::uint8_t> image(megabyte);
    dos::peek_block(0, image.data(), megabyte);
    std::vector<double> memmem_times;
    const void* found = nullptr;
    for (int i = 0; i < rounds; ++i) {
        const double start = now_seconds();
        found = memmem(image.data(), image.size(), absent, std::strlen(absent));
        memmem_times.push_back(now_seconds() - start);
    }
    print_times("memmem over 1 MiB:", memmem_times);
    check(found == nullptr, "memmem found the absent string");
    dprintf(report, "  fast scan / memmem: %.2f\n", median(fast_times) / median(memmem_times));

    const std::uint64_t part = full ? last_paragraph : (quick ? 1ull : 16ull) * wrap;
    const run literal = timed(test_support::literal_scan, tool.space(part), absent);
    const double literal_whole = literal.seconds * static_cast<double>(last_paragraph) / static_cast<double>(part);
    if (full) {
        dprintf(report, "  literal byte loop: %9.1f s  (ended at paragraph %llu)\n", literal.seconds,
                static_cast<unsigned long long>(literal.end.at.paragraph));
    } else {
        dprintf(report, "  literal byte loop: %9.1f s  (extrapolated from %llu wraps in %.2f s; --full runs it all)\n",
                literal_whole, static_cast<unsigned long long>(part / wrap), literal.seconds);
    }
    check(literal.end.at.paragraph == part && !literal.end.aborted && literal.rec.matches.empty(),
          "the literal loop did not end at its last paragraph without a match");
    dprintf(report, "  speed-up over the literal loop: %.0fx\n", literal_whole / median(fast_times));

    // Planted matches, overlapping candidates and one across the wrap.
    plant(0x00100, "kavrilkavril");
    plant(0x50000, "kkavril");
    plant(0xFFFFD, "kavril");
    const std::vector<std::uint64_t> planted{0x100, 0x106, 0x50001, 0xFFFFD};
    const std::uint64_t few_wraps = quick ? 2 : 3;
    const scan_space few = tool.space(few_wraps * wrap + 1234);
    run fast_few = timed(scan_memory, few, absent);
    const run literal_few = timed(test_support::literal_scan, few, absent);
    if (corrupt) fast_few.rec.matches.pop_back();
    std::vector<std::uint64_t> expected;
    for (std::uint64_t w = 0; w <= few_wraps; ++w)
        for (const std::uint64_t at : planted)
            if (w * megabyte + at + 6 <= few.end_paragraph * 16) expected.push_back(w * megabyte + at);
    dprintf(report, "%llu wraps with %zu matches: fast %.4f s, literal %.2f s\n", static_cast<unsigned long long>(few_wraps),
            fast_few.rec.matches.size(), fast_few.seconds, literal_few.seconds);
    check(literal_few.rec.matches == expected, "the literal loop did not find the planted matches");
    check(same(fast_few, literal_few), "the fast scan's matches or end differ from the literal loop's");

    // A key typed during a long scan (a match in every wrap keeps it reading).
    record typing;
    typing.type_at_check = 200;
    typing.terminal = master;
    run stopped = timed(scan_memory, tool.space(last_paragraph), "kavrilkavril", typing);
    if (corrupt) stopped.end.aborted = false;
    dprintf(report, "a key typed during a long scan: %s after %.3f ms, at paragraph %llu\n",
            stopped.end.aborted ? "noticed" : "NOT noticed", (stopped.rec.noticed - stopped.rec.typed) * 1e3,
            static_cast<unsigned long long>(stopped.end.at.paragraph));
    check(stopped.end.aborted && stopped.end.at.paragraph < last_paragraph, "the typed cancel key did not stop the scan");
    check(!stopped.rec.matches.empty() && stopped.rec.matches.front() == 0x100, "the long scan did not find its match first");

    dos::host::terminal_finish();
    drain(master);
    if (failures > 0) dprintf(report, "%d result(s) wrong\n", failures);
    return failures == 0 ? 0 : 1;
}
