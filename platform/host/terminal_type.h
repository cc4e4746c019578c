// What the terminfo database says of the terminal, apart from the rest of
// the terminal code: term.h, which the answer needs, defines capability
// names such as clear_screen as macros.
#pragma once

namespace dos::host {

// No entry for $TERM, an entry without cursor addressing (a dumb or
// hardcopy terminal, which gets the plain stream), or a screen that the
// console can draw on.
enum class terminal_kind { unknown, no_cursor_addressing, screen };
// Asked for the terminal on `fd`. For a screen the entry stays loaded for
// tigetstr() and its kin until close_terminal_entry().
terminal_kind open_terminal_entry(int fd);
void close_terminal_entry();

}  // namespace dos::host
