// The simulated machine for tests: scripted keys in, screen, streams and
// files out. Each run executes the program in a child process, so every
// scenario starts from fresh program state (the shared flags are globals).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/screen_model.h"
#include "platform/dos.h"

namespace sim {

using dos::key_code;

// A key script: key codes and strings, a string standing for the keys that
// type its characters on a PC keyboard ("255" is 0x0332 0x0635 0x0635).
struct key_item {
    std::vector<key_code> codes;
    key_item(key_code k) : codes{k} {}
    key_item(int k) : codes{static_cast<key_code>(k)} {}
    key_item(const char* text);
};
std::vector<key_code> keys(std::initializer_list<key_item> items);

struct machine {
    int width = 21;
    int height = 8;
    std::vector<key_code> keys;
    // Idle time before a key: {k, ms} means that key k of the script (from
    // 0) is pressed only after `ms` of simulated time without keys. The
    // clock moves on through delay_ms, wait_key_ms, and 1 ms per poll of
    // key_waiting; a blocking wait_key skips the rest of the idle time.
    std::map<std::size_t, unsigned> idle_before;
    // Looks before a key: {k, n} means that key k is waiting only after the
    // program looked for a key n times in vain (key_waiting, or a
    // wait_key_ms, each costing a millisecond of idle time, the wait its
    // length): a count that a real machine can repeat exactly. A blocking
    // wait_key lets the looks still to come pass as milliseconds.
    std::map<std::size_t, unsigned> looks_before;
    // Keys before which the screen is kept (outcome.kept_screens): as it is
    // when the key comes, at a blocking wait or at the look that finds it.
    std::set<std::size_t> keep_screen_before;
    // Host directory that is drive C: (required); more drives by letter.
    std::string drive_c;
    std::map<char, std::string> more_drives;
    // argv[0] as DOS gives it to the program, and the current directory.
    std::string program_path = "C:\\KAVRIL\\KAVRIL.EXE";
    std::string current_directory = "C:\\";
    // Bytes that file writes may store before they fail (-1: no limit).
    long long write_budget = -1;
    // What the allocator can hand out, like DOS's conventional memory.
    std::uint64_t memory_limit = 600 * 1024;
    dos::date date{2026, 22, 12};
    dos::time time{30, 14, 0, 0};
    std::uint32_t random_seed = 1;
    // When not empty, random_below returns these values in turn (each taken
    // modulo its limit), starting over after the last, instead of the
    // seeded sequence: a test can then lay out a game's track exactly.
    std::vector<int> random_values;
    // Output that each run_command call prints, in turn (then nothing).
    std::vector<std::string> command_output;
    // What each run_command call returns, in turn (then 0); -1 is an
    // interpreter that cannot start (error code ENOENT), and prints nothing.
    std::vector<int> command_status;
    // What hardware_note() says (nullptr: the emulated PC, nothing to say).
    const char* hardware_note = nullptr;
};

enum class ending { exited, replaced, out_of_keys, crashed };

struct outcome {
    ending how = ending::crashed;
    int status = -1;  // exit status; the signal number when crashed
    dos::screen_model screen;
    std::string out;  // every byte written to standard output
    std::string err;  // every byte written to the error stream
    std::string replaced_by;  // DOS path of the program that was started
    std::vector<std::string> replace_args;  // its argv, argv[0] included
    std::vector<std::string> commands;  // lines given to run_command
    std::vector<std::string> environment;  // entries given to add_environment
    bool cursor_hidden = false;
    std::size_t keys_left = 0;
    dos::date date{};
    dos::time time{};
    // The screens that keep_screen_before asked for, with their key number.
    std::vector<std::pair<std::size_t, dos::screen_model>> kept_screens;

    std::string row(int r) const { return screen.row_bytes(r); }  // bytes, trailing blanks trimmed
    std::string text(int r) const { return screen.row_text(r); }  // UTF-8 glyphs, trimmed
    std::string screen_text() const;  // all rows as text, joined by "\n"
};

using entry_point = int (*)(int, char**);

// Runs `entry` with argv[0] = m.program_path followed by `args`.
outcome run(const machine& m, entry_point entry, const std::vector<std::string>& args = {});

// A temporary directory, removed with everything in it on destruction.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    std::string file(std::string_view relative) const;  // path + "/" + relative
    void write(std::string_view relative, std::string_view bytes) const;  // makes parent dirs
    std::string read(std::string_view relative) const;  // "" when missing
    bool has(std::string_view relative) const;
};

}  // namespace sim
