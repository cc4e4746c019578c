// What the terminfo database knows of the terminal, asked apart from the
// screen set-up: ncurses keeps memory it never frees when newterm() fails.
#include "platform/host/terminal_type.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace dos::host {

terminal_kind terminal_type(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return terminal_kind::unknown;
    const char* cup = tigetstr("cup");
    const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
    del_curterm(cur_term);
    return addressable ? terminal_kind::screen : terminal_kind::no_cursor_addressing;
}

}  // namespace dos::host
