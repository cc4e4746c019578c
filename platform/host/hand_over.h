// Handing the terminal from one of the toolkit's own programs to another
// (kavril to explorer and back) without giving it back in between: the
// screen and the key modes stay as they are, so nothing flashes and no key
// typed meanwhile is echoed or taken by the line editing of a normal
// terminal. The programs pass on the state the terminal was first found
// in, so that the last one still restores that.
#pragma once

#include <signal.h>

#include <string>

#include "platform/host/terminal_signals.h"

namespace dos::host {

// programs.cpp, before replacing the program with `host_path`: when that
// is kavril or explorer beside the running program, gives the terminal up
// keeping its screen and records the state for the next program. False
// when the terminal is to be given back as usual (terminal_suspend).
// Called with every signal held: they stay held across the replacement
// (the mask is inherited), and `mask_before` is what the next program puts
// back once its own handlers can restore the terminal.
bool hand_over_terminal(const std::string& host_path, const sigset_t& mask_before);
// The replacement failed after hand_over_terminal: the record is dropped
// (terminal_resume takes the terminal again).
void take_back_terminal();

// terminal.cpp: gives the terminal up for a program that takes it over as
// it is. Only what a new program cannot inherit (the input's signal wiring)
// is put back. Returns the state the terminal was found in, or nullptr when
// there is no screen to keep (terminal_suspend is the way then).
const terminal_restore* terminal_suspend_keeping_screen();

// terminal.cpp: true when the previous program handed the terminal over,
// its own screen still shown (the new program does not enter it again).
bool terminal_was_handed_over();
// terminal.cpp: the console has taken the handed-over terminal, and gives
// it back itself from now on.
void handed_over_terminal_taken();
// Gives a handed-over terminal back before the console has taken it (a
// program that cannot start): afterwards a message stays on the normal
// screen. Done at exit at the latest.
void give_back_handed_over_terminal();

// main.cpp, once the console has started: a program that was handed the
// terminal was started with every signal held; the mask of the program
// before is put back now that a signal restores the terminal. A signal
// that came meanwhile is acted on at once, as one received now.
void release_handed_over_signals();

// programs.cpp: terminal_start calls this once it has read the terminal's
// state. When the previous program handed the terminal over, the state it
// found replaces what was read (the previous program's own modes).
void adopt_handed_over_terminal(terminal_restore& found);

}  // namespace dos::host
