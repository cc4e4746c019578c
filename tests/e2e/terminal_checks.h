// What every program must leave behind: the terminal as it found it.
#pragma once

#include <fcntl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_terminal.h"

namespace e2e {

// xterm's "Meta sends Esc" (mode 1036) as the program's output leaves a
// terminal on which it was `before`: set (h), reset (l), saved (s) and
// restored (r), as xterm keeps it. Nothing is saved at first: a restore
// before a save gives the opposite of `before`.
inline bool meta_sends_escape_after(const std::string& out, bool before) {
    bool now = before;
    bool saved = !before;
    for (std::size_t at = out.find("\x1B[?"); at != std::string::npos; at = out.find("\x1B[?", at + 1)) {
        std::size_t end = at + 3;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
        if (end == out.size()) break;
        const std::string params = ";" + out.substr(at + 3, end - at - 3) + ";";
        if (params.find(";1036;") == std::string::npos) continue;
        switch (out[end]) {
        case 'h': now = true; break;
        case 'l': now = false; break;
        case 's': saved = now; break;
        case 'r': now = saved; break;
        default: break;
        }
    }
    return now;
}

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
    for (bool before : {false, true})
        EXPECT_EQ(meta_sends_escape_after(t.raw_terminal_output(), before), before) << "Meta's Esc (mode 1036)";
}

}  // namespace e2e
