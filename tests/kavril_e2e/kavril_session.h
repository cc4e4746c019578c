// What the end-to-end tests of kavril share: the terminal it starts in, the
// keys that are more than a character, and leaving it from the main menu.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace kavril_e2e {

// A terminal of the given size for the installed kavril. The program keeps
// its blocks for the whole run, so the leak check is off.
inline e2e::pty_options terminal(int columns, int rows) {
    e2e::pty_options o = e2e::sized(columns, rows);
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return o;
}

// The same, started with the shipped texts straight into the main menu.
inline e2e::pty_options at_menu(int columns = 21, int rows = 8) {
    e2e::pty_options o = terminal(columns, rows);
    o.args = {"0", "nosplash"};
    return o;
}

inline bool in_menu(const e2e::pty_terminal& t) { return t.row(1).find("Key codes") != std::string::npos; }

inline void function_key(e2e::pty_terminal& t, int n) { e2e::send(t, e2e::vterm_function(n)); }

// The calculator's cancel key: a whole sequence, so that a key sent right
// after it is never read as part of an Esc sequence.
inline void cancel(e2e::pty_terminal& t) { t.unichar('q', VTERM_MOD_ALT); }

// Esc in the main menu ends kavril with status 0 and the terminal as found.
inline void quit_from_menu(e2e::pty_terminal& t) {
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

// Back in the main menu, then out of kavril as above.
inline void leave_kavril(e2e::pty_terminal& t) {
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    quit_from_menu(t);
}

}  // namespace kavril_e2e
