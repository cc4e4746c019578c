// The memory tool and the port explorer in a real terminal, on the host's
// live emulated PC (forced, so that no test ever reaches the real devices).
#include <gtest/gtest.h>

#include <string>

#include "kavril_session.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;
using kavril_e2e::cancel;
using kavril_e2e::function_key;

pty_options calculator_layout() {
    pty_options o = kavril_e2e::at_menu();
    o.env.push_back("KAVRIL_EMULATE_HARDWARE=1");
    return o;
}

TEST(kavril_ports_and_memory, memory_dump_of_b800_shows_the_screens_own_text) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_layout());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.type("6");
    ASSERT_TRUE(t.wait_for_text("MEMORY")) << t.screen_text();

    // An empty search from B800:0000 makes it the current address.
    function_key(t, 2);
    ASSERT_TRUE(t.wait_for_text("Find:")) << t.screen_text();
    cancel(t);
    cancel(t);
    ASSERT_TRUE(t.wait_for_text("Segment:")) << t.screen_text();
    t.type("B800");
    ASSERT_TRUE(t.wait_for_text("Offset:")) << t.screen_text();
    t.type("0000");
    ASSERT_TRUE(t.wait_for_text("Search ended")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("MEMORY")) << t.screen_text();

    // F3's dump line reads video memory while row 1 shows its own prompt:
    // the characters with their attribute bytes, shown as dots.
    function_key(t, 3);
    ASSERT_TRUE(t.wait_for_text("Bytes per line:")) << t.screen_text();
    t.type("42");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for([&] { return t.row(3) == "B.y.t.e.s. .p.e.r. .l" && t.row(8).rfind("B802:0009", 0) == 0; }))
        << t.screen_text();

    // Back with Esc: the view, the string, the tool, the program.
    cancel(t);
    ASSERT_TRUE(t.wait_for_text("String:")) << t.screen_text();
    cancel(t);
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("MEMORY")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

TEST(kavril_ports_and_memory, port_explorer_shows_the_clock_ticking_in_the_cmos_ports) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_layout());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.type("7");
    ASSERT_TRUE(t.wait_for_row(1, "0000:FF    0007:FF")) << t.screen_text();
    // Select the seconds register, then watch port 71h as the display is redrawn.
    function_key(t, 3);
    t.type("0070");
    t.type("00");
    ASSERT_TRUE(t.wait_for_text("00 written to 0070")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for([&] { return t.row(2).rfind("0071:", 0) == 0; })) << t.screen_text();
    const std::string first = t.row(2);
    bool ticked = false;
    for (int redraw = 0; redraw < 40 && !ticked; ++redraw) {
        function_key(t, 2);  // go to 0070 again: a redraw in place
        t.type("0070");
        ticked = t.wait_for([&] { return t.row(2).rfind("0071:", 0) == 0 && t.row(2) != first; }, 100);
    }
    EXPECT_TRUE(ticked) << first;
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

// Each Down redraws the fourteen ports a row further: the screen shifts by
// one row over and over, which must never cost the terminal the cursor it
// keeps for the shell (libvterm keeps one, shared with the normal screen).
TEST(kavril_ports_and_memory, many_quick_redraws_still_give_the_terminal_back_as_found) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_layout());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.type("7");
    ASSERT_TRUE(t.wait_for_row(1, "0000:FF    0007:FF")) << t.screen_text();
    for (int i = 0; i < 200; ++i) t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_for_row(1, "00C8:FF    00CF:FF", 20000)) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
    EXPECT_EQ(t.raw_terminal_output().find("\x1b" "7"), std::string::npos) << "the cursor was saved in the terminal";
}

}  // namespace
