// Whether the terminfo database knows the terminal, asked apart from the
// screen set-up: ncurses keeps memory it never frees when newterm() fails.
// (Declared in terminal_control.h, which cannot be included here: term.h
// defines capability names such as clear_screen as macros.)
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace dos::host {

bool terminal_type_known(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return false;
    del_curterm(cur_term);
    return true;
}

}  // namespace dos::host
