// What the host console's signal handlers know: how to give the terminal
// back when a fatal signal ends the program, and the flags that input and
// resize signals raise.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <termios.h>

namespace dos::host {

// Writes all of `bytes` to `fd`, retrying after signals and waiting while a
// non-blocking `fd` is full; gives up on an error. Async-signal-safe, so the
// fatal-signal restore uses it too.
void write_fully(int fd, const char* bytes, std::size_t count);

// Everything needed to undo the console's changes with async-signal-safe
// calls only: saved terminal modes, saved file flags and owner of the input,
// and the bytes that reset the screen (cursor shown, keypad off, normal
// screen back).
struct terminal_restore {
    bool input_modes_saved = false;
    termios input_modes{};
    int input_fd = 0;
    bool output_modes_saved = false;
    termios output_modes{};
    int output_fd = 1;
    bool input_async = false;  // O_ASYNC was set on the input: flags and owner to put back
    int input_flags = 0;
    int input_owner = 0;
    char reset[256]{};
    std::size_t reset_length = 0;
    // What takes the terminal again after a stop: the program's input modes
    // and the bytes that bring its screen modes back (screen of its own,
    // hidden cursor, keypad mode).
    bool input_raw_saved = false;
    termios input_raw{};
    char enter[256]{};
    std::size_t enter_length = 0;
};

// Installs the handlers once: every signal whose default action ends the
// program first gives up a rewrite in progress and restores the terminal
// (Ctrl-C, SIGINT, ends it with exit status 130); SIGXFSZ raised by a file
// growing past its limit only makes that write fail. A stop (SIGTSTP)
// gives the terminal back first, and the program takes it again when it
// continues (SIGCONT), raising `repaint_pending`. SIGIO raises the key
// hint, SIGWINCH raises `resize_pending`.
void install_terminal_signals();

// Holds every catchable signal until release_signals(saved): the terminal
// is given back in one step that no handler can come between.
void hold_signals(sigset_t& saved);
void release_signals(const sigset_t& saved);

// The state a fatal signal restores from now on; `disarm` stops that (after
// the console gave the terminal back itself).
void arm_terminal_restore(const terminal_restore& r);
void disarm_terminal_restore();

// Undoes the changes recorded in `r` (modes, flags; the reset bytes when
// `write_reset`). Async-signal-safe.
void restore_terminal(const terminal_restore& r, bool write_reset);

// Takes the terminal again as recorded in `r` (modes, input signals, the
// enter bytes). Async-signal-safe.
void retake_terminal(const terminal_restore& r);

extern volatile std::sig_atomic_t resize_pending;
// Set when the program continued after a stop: the whole screen is drawn again.
extern volatile std::sig_atomic_t repaint_pending;
// While set, SIGINT is a key press (see terminal_interrupt_as_key) and only
// raises `interrupt_pending` and the key hint.
extern volatile std::sig_atomic_t interrupt_as_key;
extern std::atomic<bool> interrupt_pending;
// Readable after a SIGWINCH, so that a wait for input wakes up for it (-1
// before the handlers are installed). Drain it with drain_resize_signal().
int resize_signal_fd();
void drain_resize_signal();

}  // namespace dos::host
