// The memory search's scan: paragraph after paragraph of the wrapped
// address space, comparing each byte with the search string.
//
// The literal method compares byte by byte; after a partial match fails it
// goes back to the byte after the one where that partial match began, and
// after a match it goes on with the byte after the match, so matches never
// overlap. scan_memory() gives exactly its results (the same matches in
// the same order, the same counters at the end) by a faster exact method:
// a prefix-function automaton reads every byte once, and once a whole wrap
// of the address space has been read since memory last changed without a
// match, no match can follow, so the scan goes straight to its end.
#pragma once

#include <cstdint>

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
    // The byte at segment:offset (segment below the wrap, offset 0 to 15).
    std::uint8_t (*read)(void* context, std::uint32_t segment, std::uint8_t offset);
    // Cheap: may a key be waiting? Asked between paragraphs.
    bool (*key_waiting)(void* context);
    // A key is waiting at the start of paragraph `at`: read it and say
    // whether the scan goes on.
    scan_step (*key_pressed)(void* context, scan_place at);
    // The n bytes from linear address `start` (paragraph counter * 16 +
    // offset, beyond the wrap) match; the scan stands on the last of them.
    // The hook may write memory; the scan goes on with the byte after the match.
    scan_step (*matched)(void* context, std::uint64_t start, scan_place last_byte);
};

struct scan_space {
    std::uint32_t wrap_paragraphs;  // segments are taken modulo this (65536)
    std::uint64_t end_paragraph;    // the scan ends when the counter reaches it
};

struct scan_end {
    scan_place at;  // the last matched byte when aborted at a match, else a paragraph start
    bool aborted;
};

// Key checks happen at least every this many paragraphs (16 KiB of memory).
inline constexpr std::uint32_t scan_check_paragraphs = 1024;

// Scans from offset 0 of `first_paragraph` for the n bytes of `pattern`
// (n from 0 to 256; an empty pattern scans one paragraph and finds nothing).
scan_end scan_memory(const scan_space& space, const scan_hooks& hooks, const std::uint8_t* pattern, int n,
                     std::uint64_t first_paragraph);
