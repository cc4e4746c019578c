// What the parts of the DOS backend share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

namespace dos16 {

struct regs;  // bios.h

// ---- Start and end -------------------------------------------------------

// Sets up the heap between the program's data and its stack.
void heap_start();
// Reads the screen and prepares the screen model.
void console_start();
// Draws what changed, puts the BIOS cursor where the model's is and gives
// the cursor its shape back (at the end, and before another program runs).
void console_hand_over();
// Reads the real screen back into the model after another program wrote
// to it.
void console_take_back();
// After another program ran: the screen read back, the cursor hidden again
// if the program had hidden it.
void console_resume();
// Makes the model visible (what changed since the last time).
void console_render();
// The same, at most once a BIOS tick and only when the model changed: cheap
// enough for every key check of a long computation.
void console_render_due();

// Where the stack's room begins: the heap ends here, the stack (8 KiB)
// grows down from the top of the segment to here.
constexpr std::uint32_t stack_bottom = 0x10000 - 8 * 1024;

// ---- The environment -----------------------------------------------------

// The value of NAME in the program's environment, copied into `out`
// (false when there is none or it does not fit).
bool environment_value(const char* name, char* out, std::size_t size);
// Rewrites the value of NAME in place, with one of the same length.
bool environment_rewrite(const char* name, const char* value);
// The program's own path, from the end of its environment ("" before DOS 3).
void program_path(char* out, std::size_t size);

// ---- The test mode ---------------------------------------------------------
//
// With KAVRIL_KEYS naming a key file (key_script.h), keys come from that
// file instead of the keyboard, and screens go to the file KAVRIL_DUMP
// names, each as a heading line and the window's rows as the display shows
// them: "screen at key N" for a screen the key file asks to keep, and at
// the end "exit S", "replaced PATH" or "out of keys". A run that runs out
// of keys (a blocking wait with none left, or ten seconds of looking for
// one) ends with exit status 3. KAVRIL_KEYPOS (five digits, set by whoever
// starts the run) counts the keys used, so that a program that takes over
// from another one goes on from where it stopped.

void test_mode_start();
bool test_mode();
bool test_key_waiting();
dos::key_code test_next_key();  // ends the run when no key is left
// Draws what is still to be drawn, then records how the run ended and the
// screen (once); called as the program hands the screen over.
void test_mode_finish(const char* ending);
// Brings KAVRIL_KEYPOS up to date before another program takes over.
void test_mode_hand_over();
// The key file's random numbers, when it gives some: the next one, taken
// modulo `limit`, into `value`.
bool test_random_value(int limit, int& value);

// The screen model's rows for the dump: row r (1-based) into `out` as its
// bytes, trailing blanks dropped; returns the length.
std::size_t console_row_bytes(int row, char* out, std::size_t size);
int console_height();
// A byte written to memory at `linear`: in the window's text video memory
// it goes into the screen model too (a character or its attribute), so
// that the next drawing of its row keeps it.
void console_poked(std::uint32_t linear, std::uint8_t value);

// ---- DOS errors ------------------------------------------------------------

// Keeps a DOS error code for dos::error_code() (as its errno value).
void set_error(int code);
void set_errno(int code);
// Calls int 21h; on failure keeps the error and gives true.
bool dos_fails(regs& r);
// Gives up every rewrite not committed (at the end of the program).
void abandon_replacements();

// ---- Programs ------------------------------------------------------------

// Takes over Ctrl-C (the programs read it as a key).
void programs_start();

// ---- Clock -------------------------------------------------------------------

// BIOS ticks since midnight (about 18.2 a second).
std::uint32_t bios_ticks();
// Brings the screen up to date, then lets `milliseconds` pass, or less when
// `until_key` and a key is waiting; true when a key ended the wait.
bool timed_wait(unsigned milliseconds, bool until_key);

// ---- Running programs ----------------------------------------------------

extern "C" {
// Runs a program; see crt0.S. The routines written in assembly take their
// arguments on the stack (the C++ code passes its first three in registers).
__attribute__((regparm(0))) std::int32_t dos16_exec(const char* path, void* parameter_block,
                                                    std::uint32_t keep_paragraphs);
[[noreturn]] __attribute__((regparm(0))) void dos16_load_over(std::uint32_t handle, std::uint32_t size,
                                                              std::uint32_t spot);
// Code addresses (offsets in the PSP's segment), not data.
void dos16_startup_end();
void dos16_com_loader();
void dos16_com_loader_end();
void dos16_break_handler();
}

}  // namespace dos16
