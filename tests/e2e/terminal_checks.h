// What every program must leave behind: the terminal as it found it.
#pragma once

#include <fcntl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "tests/e2e/pty_terminal.h"

namespace e2e {

// The modes the program found: terminal settings, file flags, the screen's modes.
inline void expect_terminal_as_found(pty_terminal& t) {
    const termios now = t.modes();
    const termios& before = t.original_modes();
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VINTR], before.c_cc[VINTR]);
    EXPECT_EQ(now.c_cc[VQUIT], before.c_cc[VQUIT]);
    EXPECT_EQ(now.c_cc[VSUSP], before.c_cc[VSUSP]);
    EXPECT_EQ(t.file_flags() & O_ASYNC, 0);
    EXPECT_EQ(t.owner(), 0);
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_FALSE(t.application_cursor_keys());
    EXPECT_FALSE(t.application_keypad());
}

}  // namespace e2e
