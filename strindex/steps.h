// The stages of prepare_text, each in its own file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace strindex {

// Room for curpath + name, and for a path typed at the missing-file prompt
// (string with limit 64 stores 65 characters and a NUL).
inline constexpr std::size_t path_size = 256;
inline constexpr std::int16_t path_input_limit = 64;

// Bytes per block of the two scans.
inline constexpr std::uint32_t block_size = 200;

struct located {
    int handle;          // open for reading and writing
    std::uint32_t size;  // as the directory entry gives it
};

// Forms `path` (path_size bytes) from the directory of `launchpath` and
// `dat_file`, asks for another path while it is missing or cannot be
// opened, and opens it. A cancelled prompt ends the program.
located locate_file(const char* launchpath, const char* dat_file, char* path);

// The word at `offset`, 0 when it cannot be read.
std::uint16_t read_word_at(int handle, std::uint32_t offset);

// Prints the error of a body that cannot be taken in and ends the program
// with exit status 1.
[[noreturn]] void reading_error(std::uint32_t texts, std::uint32_t delimiters);

// Writes header, table, marker line and body as a replacement of the file
// open as `handle` (opened by the name `path`), committed only when every
// write succeeded; `handle` is closed either way. False, with the failure
// reported, when the file was not rewritten.
bool rewrite(int handle, const char* path, std::uint16_t table_size, std::uint16_t maxsize, const std::uint8_t* table,
             const std::uint8_t* body, std::uint32_t body_length);

// Reads the header and up to `table_size` table bytes back from `path`
// into `table` (zeroed first). False when the file could not be opened.
bool self_test(const char* path, std::uint8_t* table, std::uint32_t table_size);

// One line per table entry.
void list_table(const std::uint8_t* table, std::uint32_t texts, std::uint16_t maxsize);

}  // namespace strindex
