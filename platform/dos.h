// The DOS machine that every program runs on: one narrow interface.
//
// Two implementations are linked in exclusively: `host` (a real Linux
// terminal and file system) and `sim` (a deterministic machine for tests).
// Nothing above platform/ talks to the terminal, files, processes, the
// clock, ports or memory except through these functions.
//
// Conventions: coordinates are 1-based, column first; paths are DOS paths
// (drive letter, backslashes); a failing service returns -1 (or nullptr) and
// leaves an errno-style code for error_code().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dos {

using key_code = std::uint16_t;

// ---- BIOS keyboard -------------------------------------------------------

// Blocks until a key is pressed; scan code in the high byte, character in
// the low byte.
key_code wait_key();

namespace detail {
// Set whenever input may be waiting (a key queued, or the terminal signalled
// readable input). A hint only: confirm_key_waiting() gives the answer.
extern std::atomic<bool> key_hint;
bool confirm_key_waiting();
}  // namespace detail

// True when wait_key() would return at once. Cheap enough for the inner loop
// of a long computation: one relaxed load while no input arrives.
inline bool key_waiting() {
    return detail::key_hint.load(std::memory_order_relaxed) && detail::confirm_key_waiting();
}

// While `on`, Ctrl-C does not end the program but arrives as the key
// 0x2E03, as a shell's prompt takes it. Off at start.
void ctrl_c_as_key(bool on);

// Waits until a key is waiting or `milliseconds` have passed, whichever
// comes first, without using the processor meanwhile. True when a key is
// waiting (wait_key() then returns at once).
bool wait_key_ms(unsigned milliseconds);

// ---- Text console --------------------------------------------------------

enum class stream { out, err };

// Bytes at the cursor with the console's teletype rules (see screen_model.h).
void console_write(stream s, const char* bytes, std::size_t count);
// Makes everything written so far visible.
void console_flush();
void clear_screen();
void go_to(int column, int row);
void clear_to_end_of_line();
void cursor_off();

// The console's text-window information, eleven bytes in this order.
struct text_info {
    std::uint8_t winleft, wintop, winright, winbottom;
    std::uint8_t attribute, normattr, currmode;
    std::uint8_t screenheight, screenwidth;
    std::uint8_t curx, cury;
};
text_info read_text_info();

// ---- DOS files -----------------------------------------------------------

constexpr std::uint8_t FA_RDONLY = 0x01;
constexpr std::uint8_t FA_HIDDEN = 0x02;
constexpr std::uint8_t FA_SYSTEM = 0x04;
constexpr std::uint8_t FA_LABEL = 0x08;
constexpr std::uint8_t FA_DIREC = 0x10;
constexpr std::uint8_t FA_ARCH = 0x20;

// The record that find_first fills and find_next advances.
struct find_record {
    std::uint8_t attrib;
    std::uint16_t time;  // packed: hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t date;  // packed: (year - 1980) << 9 | month << 5 | day
    std::uint32_t size;
    char name[13];  // 8.3 name, NUL-terminated
    std::uint32_t search;  // the platform's handle on the search in progress
};

// A search for `pattern` (a DOS path whose last part may hold * and ?).
// Files match when their attributes are all within `attrib` (normal files
// always match). 0 when a file was found, -1 otherwise.
int find_first(const char* pattern, find_record& record, std::uint8_t attrib);
// The same search when only the names of the matches are wanted: the same
// matches in the same order, but only `name` and `search` are to be relied
// on (the host leaves attrib, time, date and size 0, which spares it a look
// at every file). find_next continues it in the same way. (A file removed
// while the search is under way may still be named.)
int find_first_name(const char* pattern, find_record& record, std::uint8_t attrib);
int find_next(find_record& record);

enum class open_mode { read_only, read_write, read_write_truncate };

// Binary mode always: no translation of line ends or end-of-file marks.
// Returns a handle, or -1.
int file_open(const char* path, open_mode mode);
int file_seek(int handle, std::uint32_t offset_from_start);  // 0 or -1
std::int32_t file_read(int handle, void* buffer, std::uint32_t count);  // bytes read or -1
std::int32_t file_write(int handle, const void* buffer, std::uint32_t count);  // bytes written or -1
int file_close(int handle);  // 0 or -1

// A safe rewrite of `path`: what is written to the handle takes the
// original's place only when committed, keeping its owner, group,
// permissions and links. Until then the original stays as it was (the
// platform may write it in place, holding the old bytes to put back).
int file_create_replacement(const char* path);  // handle or -1
// The same for the file open as `handle` (opened for reading and writing
// by the name `path`): the file replaced is the one that was opened,
// whatever its name stands for meanwhile, and should the name no longer
// stand for it at the commit, the commit fails and both files stay as they
// are. Returns the replacement's handle, which takes the place of `handle`,
// or -1 with `handle` still open.
int file_create_replacement_of(int handle, const char* path);
// 0 when the new contents are in place and the handle is closed; -1 when
// they are not, the replacement still open, to be abandoned.
int file_commit_replacement(int handle);
// Gives the rewrite up and closes the handle: 0 when the original is as it
// was, -1 when it could not be put back.
int file_abandon_replacement(int handle);
// Finishes what a rewrite of `path` that was cut short (a kill, a reset)
// left beside it, so that `path` is the old or the new file again. On DOS
// this is done here, before the file is looked for; the host does it
// itself whenever the file is opened or rewritten.
void file_mend_rewrite(const char* path);

// errno-style code of the last failure, and its message as perror shows it.
int error_code();
const char* error_message(int code);

// ---- Programs ------------------------------------------------------------

// Replaces the running program (argv[0] is the path itself, the list ends
// with nullptr). A name without extension is tried as is, then with ".COM",
// then ".EXE"; there is no search path. Returns -1 only on failure.
int replace_program(const char* path, const char* const argv[]);

// Runs one line through the command interpreter (COMSPEC, or the POSIX
// shell); its output appears on the console at the cursor. Returns the
// interpreter's exit status, or -1 when it could not be started.
int run_command(const char* line);
// Adds "NAME=value" to the environment that commands receive; 0 or -1.
int add_environment(const char* entry);
// The current directory as a DOS path; 0, or -1 when it does not fit.
int current_directory(char* buffer, std::size_t size);

// Ends the program; the console is left as it was found.
[[noreturn]] void exit_program(int status);

// ---- Date and time -------------------------------------------------------

struct date {
    std::uint16_t year;
    std::uint8_t day, month;
};
struct time {
    std::uint8_t minute, hour, hundredths, second;
};
void get_date(date& d);
void get_time(time& t);
void set_date(const date& d);  // a refusal is silent, as on DOS
void set_time(const time& t);

// ---- Ports and real-mode memory ------------------------------------------

std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);
// Linear address segment * 16 + offset, wrapped into the first megabyte.
std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset);
void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// Copies `count` bytes from linear address `linear` on (taken modulo 1 MiB,
// wrapping at its end) to `out`: what as many peek_byte calls would read.
void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count);

// A stretch of the first megabyte: linear addresses first to first + size - 1.
struct memory_range {
    std::uint32_t first;
    std::uint32_t size;
};

// The stretches of the first megabyte that may change while the program
// writes nothing there (the timer's tick count, the keyboard buffer, the
// screen): ascending, apart, at most `max` of them; returns how many it
// stored. On the real hardware any byte may change (interrupt handlers,
// devices, other programs), so that is the whole megabyte.
int live_memory(memory_range* out, int max);

// The same number from one call to the next only if every byte of those
// stretches reads as it did at the previous call.
std::uint32_t live_memory_version();

// A short line (at most 19 characters) for the screen information when the
// ports, memory and clock are not what this platform gives by default: the
// real hardware asked for on a host, in use or out of reach. nullptr when
// there is nothing to say (always on DOS, whose hardware is its own).
const char* hardware_note();

// ---- Memory, random numbers, delay ---------------------------------------

// Zero-filled block, or nullptr (a request for 0 bytes fails too).
void* zalloc(std::size_t bytes);
void zfree(void* block);
// Bytes the allocator can still hand out.
std::uint32_t free_memory();
// The same figure without free_memory()'s ceiling of 4 GiB - 1, for showing it.
std::uint64_t free_memory_bytes();

void randomize();  // seeds from the current time
int random_below(int limit);  // 0 .. limit-1; 0 when limit <= 0
void delay_ms(unsigned milliseconds);

}  // namespace dos

// Every program defines its entry point under this name; the backend's own
// main() prepares the machine and calls it with argv[0] set to the program's
// full DOS path.
int program_main(int argc, char** argv);

// What a program says of itself when `--help` or `--version` is its only
// argument. The host backend answers either before it takes over the
// terminal. Every program defines this too (console/about_<program>.cpp).
struct program_about {
    const char* name;   // the command's name
    const char* usage;  // the whole --help text: usage, what it does, the keys that leave
};
extern const program_about about_program;
