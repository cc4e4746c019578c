// The memory search's scan: paragraph after paragraph of the wrapped
// address space, comparing each byte with the search string.
//
// The literal method compares byte by byte; after a partial match fails it
// goes back to the byte after the one where that partial match began, and
// after a match it goes on with the byte after the match, so matches never
// overlap: it finds the leftmost match, then the leftmost one after it, and
// so on. scan_memory() gives exactly its results (the same matches in the
// same order, the same place at the end) over the bytes as they are when
// the scan passes them, by a faster method:
//  - memory is read in blocks and searched with memchr for one byte of the
//    string, each hit then compared whole; a match cut by a block's end is
//    carried into the next block;
//  - once a whole wrap has been read since the scan last wrote memory (a
//    match or a key shown) without a match, the memory that only the
//    program changes can hold no match, so the scan then reads only the
//    live stretches (memory that changes by itself: the timer's ticks, the
//    keyboard buffer, the screen), each widened by the string's length, and
//    passes the rest of every wrap without reading it. It reads them again
//    whenever their version moves; the wraps in between show them as they
//    were at the last key check.
#pragma once

#include <cstdint>

#include "platform/dos.h"

enum class scan_step : std::uint8_t { go_on, abort };

// Where the scan stands: a paragraph counter (beyond the wrap) and the
// offset within the paragraph.
struct scan_place {
    std::uint64_t paragraph;
    std::uint8_t offset;
};

// What the scan reads and whom it tells.
struct scan_hooks {
    void* context;
    // Copies `count` bytes from scan position `at` (paragraph counter * 16
    // + offset, beyond the wrap) on; the byte at position p is the one at
    // linear address p modulo the wrap's bytes.
    void (*read)(void* context, std::uint64_t at, std::uint8_t* out, std::uint32_t count);
    // Cheap: may a key be waiting? Asked at the start of paragraph `paragraph`.
    bool (*key_waiting)(void* context, std::uint64_t paragraph);
    // A key is waiting at the start of paragraph `at`: read it and say
    // whether the scan goes on.
    scan_step (*key_pressed)(void* context, scan_place at);
    // The n bytes from linear address `start` (paragraph counter * 16 +
    // offset, beyond the wrap) match; the scan stands on the last of them.
    // The hook may write memory; the scan goes on with the byte after the match.
    scan_step (*matched)(void* context, std::uint64_t start, scan_place last_byte);
    // The same number from one call to the next only while the live
    // stretches read as they did.
    std::uint32_t (*live_version)(void* context);
};

// A stretch of the wrap: linear addresses first to first + size - 1.
using scan_range = dos::memory_range;

struct scan_space {
    std::uint32_t wrap_paragraphs;  // segments are taken modulo this (65536); a power of two
    std::uint64_t end_paragraph;    // the scan ends when the counter reaches it
    // The stretches of the wrap that may change while the scan writes
    // nothing: ascending, apart. With more than scan_most_live_ranges, or
    // one within the string's length of either end of the wrap, every wrap
    // is read whole.
    const scan_range* live = nullptr;
    int live_count = 0;
    // Room for the blocks read: at least scan_least_buffer bytes; more
    // makes fewer, larger reads (up to scan_check_paragraphs * 16 + 256).
    std::uint8_t* buffer = nullptr;
    std::uint32_t buffer_bytes = 0;
};

struct scan_end {
    scan_place at;  // the last matched byte when aborted at a match, else a paragraph start
    bool aborted;
};

// Key checks happen at least every this many paragraphs read (16 KiB of
// memory), at the next paragraph start after a match, and every
// scan_skip_wraps wraps while only the live stretches are read.
inline constexpr std::uint32_t scan_check_paragraphs = 1024;
inline constexpr std::uint32_t scan_skip_wraps = 64;
inline constexpr std::uint32_t scan_least_buffer = 512;
inline constexpr int scan_most_live_ranges = 16;

// Scans from offset 0 of `first_paragraph` for the n bytes of `pattern`
// (n from 0 to 256; an empty pattern scans one paragraph and finds nothing).
scan_end scan_memory(const scan_space& space, const scan_hooks& hooks, const std::uint8_t* pattern, int n,
                     std::uint64_t first_paragraph);
