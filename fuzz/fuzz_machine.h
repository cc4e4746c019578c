// A small in-process machine for the fuzz targets: one file in memory,
// a console that discards, keys that alternate Enter and Esc, and exit
// turned into a return to the target. Every block handed out during a run
// is freed when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The DOS path of the one file on the disk.
inline constexpr const char* file_path = "C:\\FUZZ\\K_TEXT.DAT";

// Puts `bytes` on the disk as file_path; the keys start with Enter when
// `enter_first`, else Esc.
void reset(const std::uint8_t* bytes, std::size_t size, bool enter_first);
// The file as it now stands.
const std::string& file();

// Runs `entry` like a program: returns its status, or the status given to
// exit_program. Frees every block of the run afterwards.
int run(int (*entry)(int, char**), int argc, char** argv);

}  // namespace fuzz
