// The real terminal behind the host console. Services that hand the
// terminal to another program call these around it.
#pragma once

namespace dos::host {

// Gives the terminal back as it was found (before program replacement).
void terminal_suspend();
// Takes it again and repaints the screen model (a replacement that failed).
void terminal_resume();
// True when standard output is not a terminal and text goes out as a plain stream.
bool terminal_is_plain();
// Ctrl-C ends the program (exit status 130). While this is on it arrives as
// the key Ctrl+C (0x2E03) instead, for a running command that it should stop.
void terminal_interrupt_as_key(bool on);
// The same for the program itself (dos::ctrl_c_as_key), kept apart from a
// running command's wish: Ctrl-C is a key while either asks for it.
void terminal_program_interrupt_as_key(bool on);

}  // namespace dos::host
