// How kavril draws on terminals that differ: in the locale's character set
// (a terminal not set for UTF-8 gets no byte of 0x80 or more), and in the
// colours that an attribute byte in video memory asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kavril_session.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;
using kavril_e2e::function_key;
using kavril_e2e::in_menu;
using kavril_e2e::leave_kavril;

// Under LC_ALL=C: the box characters through the terminal's line-drawing
// set (which libvterm shows as boxes again), the rest as ASCII stand-ins.
TEST(kavril_drawing, without_a_utf8_locale_only_ascii_reaches_the_terminal) {
    struct terminal_type {
        const char* term;
        const char* enter_line_drawing;
    };
    for (const terminal_type& type : {terminal_type{"xterm-256color", "\x1B(0"}, terminal_type{"linux", "\x0E"}}) {
        SCOPED_TRACE(type.term);
        pty_options o = kavril_e2e::at_menu(80, 25);
        o.env.push_back("LC_ALL=C");
        o.term = type.term;
        pty_terminal t(INSTALLED_KAVRIL, o);
        ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
        t.type("2");
        function_key(t, 2);
        t.type("192");
        EXPECT_TRUE(t.wait_for([&] {
            return t.row(1) == "192 '└' '/└' '~└'" && t.row(5) == "196 '─' '/─' '~─'" && t.row(7) == "198 '├' '/├' '~├'";
        })) << t.screen_text();
        function_key(t, 2);
        t.type("128");
        EXPECT_TRUE(t.wait_for_row(1, "128 'C' '/C' '~C'")) << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        leave_kavril(t);
        const std::string& raw = t.raw_terminal_output();
        EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        EXPECT_NE(raw.find(type.enter_line_drawing), std::string::npos);
    }
}

// The memory tool writes 0x1E, yellow on blue, into the attribute byte of
// a cell (B800:0001 for the first, B800:014F for the bottom-right one, the
// last a frame draws): that cell shows it, the others keep the terminal's
// own colours, and the next screen is uncoloured again.
TEST(kavril_drawing, an_attribute_written_into_video_memory_colours_its_cell) {
    using colours = pty_terminal::colours;
    struct terminal_type {
        const char* term;
        const char* offset;
        const char* shown;  // the address as the view normalises it
        int column, row;
        colours coloured;
    };
    const terminal_type types[] = {
        {"xterm-256color", "0001", "B800:0001", 1, 1, {11, 4, false}},   // bright colours of its own
        {"xterm", "014F", "B814:000F", 21, 8, {3, 4, true}},  // 8 colours: the bright ones bold
        {"vt100", "0001", "B800:0001", 1, 1, {-1, -1, false}},  // no colours: plain text
    };
    for (const terminal_type& type : types) {
        SCOPED_TRACE(type.term);
        pty_options o = kavril_e2e::at_menu();
        o.term = type.term;
        pty_terminal t(INSTALLED_KAVRIL, o);
        ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
        t.type("6");
        ASSERT_TRUE(t.wait_for_text("MEMORY")) << t.screen_text();
        function_key(t, 3);
        ASSERT_TRUE(t.wait_for_text("Bytes per line:")) << t.screen_text();
        t.type("1");
        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.wait_for_text("Enter: write here")) << t.screen_text();
        function_key(t, 2);
        ASSERT_TRUE(t.wait_for_text("Segment:")) << t.screen_text();
        t.type("B800");
        ASSERT_TRUE(t.wait_for_text("Offset:")) << t.screen_text();
        t.type(type.offset);
        ASSERT_TRUE(t.wait_for([&] { return t.row(8).rfind(type.shown, 0) == 0; })) << t.screen_text();
        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.wait_for_text("String:")) << t.screen_text();
        function_key(t, 6);  // the character by its code: 30
        t.type("030");
        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.wait_for_text("Bytes written: 1")) << t.screen_text();
        EXPECT_EQ(t.cell_colours(type.column, type.row), type.coloured);
        EXPECT_EQ(t.cell_colours(type.column == 1 ? 2 : type.column - 1, type.row), colours{});
        EXPECT_EQ(t.cell_colours(1, 5), colours{});

        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.wait_for_row(1, "MEMORY")) << t.screen_text();
        for (int row = 1; row <= 8; ++row) EXPECT_EQ(t.cell_colours(type.column, row), colours{}) << row;
        t.key(VTERM_KEY_ESCAPE);
        leave_kavril(t);
    }
}

}  // namespace
