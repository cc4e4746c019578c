// explorer: the drive-wide file finder and viewer that kavril hands over to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

// The program to hand back to (the first argument), empty without one.
extern char tpath[256];
// The pattern of the drive scan; string() with limit 16 stores 17
// characters and a terminator.
extern char tofind[18];

// main(): the command line, then the file list and its two prompts.
int explorer_main(int argc, char** argv);

// Replaces explorer with the program in tpath and the arguments "0" and
// "nosplash". Returns only when that fails.
void hand_back();

// Scans the drives from `startdrive` to `enddrive` (character codes) for
// tofind and shows the list. Returns F1 or F2 (the user asks for new drives
// or a new pattern), or -1 when the list could not be allocated.
std::int16_t explorerP(int startdrive, int enddrive);

// The paged window over `n_entry` entries of `entrylength` bytes, starting
// at byte `start`. Owns and frees `thelist` (nullptr for an empty list).
// Returns F1 or F2; every other way out leaves the program.
std::int16_t display_list(char* thelist, std::int16_t entrylength, std::uint32_t n_entry,
                          std::int16_t linesperscreen, std::uint32_t start);

// The directory part of `path` (up to and including its last backslash)
// followed by the found name, into `findpath` of `size` bytes.
void returnfindpath(const char* path, char* findpath, std::size_t size, const dos::find_record& ff);

// Runs `pathp` without arguments in place of explorer. Returns only when
// that fails, after reporting it and waiting for a key.
void execute(const char* pathp);

// The file operations: help, search with details, viewer, run. Never returns.
[[noreturn]] void file_ops();

// The details screen of a match found for the pattern `p`.
void print_file_info(const dos::find_record& ffp, const char* p);

// The viewer of the file `execpath` of `size` bytes. Returns when it is
// left; ERROR is then set when a position input was cancelled.
void view_file(const char* execpath, std::uint32_t size);
