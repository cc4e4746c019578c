// What the terminfo database knows of the terminal, kept apart from the
// drawing code, whose names term.h's capability macros would take.
#include "platform/host/terminal_type.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace dos::host {

terminal_kind open_terminal_entry(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return terminal_kind::unknown;
    const char* cup = tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0') return terminal_kind::screen;
    close_terminal_entry();
    return terminal_kind::no_cursor_addressing;
}

void close_terminal_entry() {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

}  // namespace dos::host
