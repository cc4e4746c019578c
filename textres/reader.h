// kavril's reader of the prepared text file: opentxt finds and opens it
// once at start, readtxt fetches one text at a time into buftxt.
#pragma once

#include <cstddef>
#include <cstdint>

// The directory of the running program, with its trailing backslash
// (empty when the program's path has none).
extern char* launchpath;
// The index table as it stands in the file: 3 words per text.
extern std::uint16_t* textinfo;
// The last text fetched, NUL-terminated; largest text length + 1 bytes.
extern char* buftxt;
// The text file, open for reading from opentxt on.
extern int handletxt;

// Room for launchpath + name, and for a path typed at the missing-file
// prompt (string with limit 64 stores 65 characters and a NUL).
inline constexpr std::size_t txt_path_size = 256;
inline constexpr std::int16_t txt_path_input_limit = 64;

// Opens `name` in the directory of `progpath`, asking for a path while it
// is missing, and loads the table. Returns 0, and only with the file open;
// a cancelled prompt or a failed allocation ends the program.
int opentxt(const char* progpath, const char* name);

// Text n, NUL-terminated in buftxt (overwritten by the next call).
char* readtxt(std::uint16_t n);
