// The host console's own side of the terminal: set-up and teardown, the
// screen model it shows, and what the keyboard code needs from it.
#pragma once

#include "platform/common/screen_model.h"
#include "platform/dos.h"
#include "platform/host/key_decoder.h"
#include "platform/host/terminal_type.h"

namespace dos::host {

// Takes the terminal for the program `name` (used in messages). False, with
// a message on the error stream and the terminal untouched, when it cannot
// be used: too small, a bad KAVRIL_SCREEN, an unknown terminal type.
bool terminal_start(const char* name);
// The program ends: the last screen stays visible, the terminal is given
// back as it was found.
void terminal_finish();
bool terminal_started();

// The text window's contents: the truth that the terminal shows.
screen_model& terminal_screen();
// Copies what changed in the model to the terminal (and repaints after a
// change of the terminal's size).
void terminal_render();
void terminal_cursor_off();
// True when text of stream `s` goes into the screen model; false when it
// goes out as plain bytes on its file descriptor.
bool terminal_stream_on_screen(stream s);
// Writes text of stream `s` that is not on the screen: as glyphs into
// a terminal (one that cannot place the cursor), as bytes otherwise.
void terminal_write_off_screen(stream s, const char* bytes, std::size_t count);

// The keyboard's source, and whether SIGIO tells when it has input (a
// terminal or pipe); otherwise every key check asks the input itself.
int terminal_input_fd();
bool terminal_input_signals();
// Readable when the terminal's size changed (-1 when nothing tells); a wait
// for keys watches it and repaints through terminal_render().
int terminal_resize_fd();
// True once after Ctrl-C was pressed while it counts as a key.
bool terminal_take_interrupt();
// The terminal's own key sequences from its terminfo entry.
void terminal_load_key_sequences(key_decoder& decoder);

}  // namespace dos::host
