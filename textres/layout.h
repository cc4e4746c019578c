// The prepared text file, as strindex writes it and kavril reads it.
//
//   offset 0       word  table size in bytes (6 per text)
//   offset 2       word  largest text length
//   offset 4       table one entry per text: number, position, length
//   4 + table      "\n-~2072~-\n"
//   14 + table     the body, byte for byte from the raw source
//
// Every word is unsigned 16-bit, little-endian, so the whole file stays
// below 64 KiB. A raw source starts with the marker and one skipped byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textres::layout {

inline constexpr char marker[] = "-~2072~-";
inline constexpr std::size_t marker_size = sizeof marker - 1;
inline constexpr char marker_line[] = "\n-~2072~-\n";
inline constexpr std::size_t marker_line_size = sizeof marker_line - 1;

inline constexpr std::size_t word_size = 2;
inline constexpr std::size_t header_size = 4;
inline constexpr std::size_t entry_size = 6;
inline constexpr std::size_t entry_words = 3;

// Header words, by byte offset.
inline constexpr std::uint32_t table_size_offset = 0;
inline constexpr std::uint32_t max_length_offset = 2;
inline constexpr std::uint32_t table_offset = 4;

// Where the body of a raw source starts: the marker and the byte after it.
inline constexpr std::uint32_t raw_body_start = marker_size + 1;

// Positions and lengths are 16-bit words: a prepared file is smaller.
inline constexpr std::uint32_t file_limit = 0x10000;

// Text delimiters of the body.
inline constexpr char text_open = '@';
inline constexpr char text_close = '$';

struct header {
    std::uint16_t table_size;
    std::uint16_t max_length;
};

struct entry {
    std::uint16_t number;    // k for the entry at table position k
    std::uint16_t position;  // file position of the byte after the "@"
    std::uint16_t length;    // bytes between "@" and "$"
};

inline std::uint16_t read_word(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

inline void write_word(void* bytes, std::uint16_t value) {
    auto* b = static_cast<std::uint8_t*>(bytes);
    b[0] = static_cast<std::uint8_t>(value & 0xFF);
    b[1] = static_cast<std::uint8_t>(value >> 8);
}

// Where the body starts in a prepared file with `table_size` table bytes.
inline constexpr std::uint32_t body_start(std::uint32_t table_size) {
    return static_cast<std::uint32_t>(header_size + marker_line_size) + table_size;
}

inline header read_header(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return {read_word(b + table_size_offset), read_word(b + max_length_offset)};
}

inline void write_header(void* bytes, const header& h) {
    auto* b = static_cast<std::uint8_t*>(bytes);
    write_word(b + table_size_offset, h.table_size);
    write_word(b + max_length_offset, h.max_length);
}

inline entry read_entry(const void* bytes) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return {read_word(b), read_word(b + 2), read_word(b + 4)};
}

inline void write_entry(void* bytes, const entry& e) {
    auto* b = static_cast<std::uint8_t*>(bytes);
    write_word(b, e.number);
    write_word(b + 2, e.position);
    write_word(b + 4, e.length);
}

}  // namespace textres::layout
