// The track game and the reference pages in a real terminal, with the
// shipped texts, on the calculator's 21 x 8 layout.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;

pty_options calculator_screen() {
    pty_options o = e2e::sized(21, 8);
    o.args = {"0", "nosplash"};
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the program keeps its blocks for the whole run
    return o;
}

bool has(const std::string& row, char c) { return row.find(c) != std::string::npos; }

TEST(kavril_pastimes, the_game_runs_until_esc_brings_back_the_menu) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.type("A");
    ASSERT_TRUE(t.wait_for_text("Play")) << t.screen_text();
    t.type("1");
    // The marker on row 4, the track coming up from row 8: after four steps
    // its first row has reached row 5.
    ASSERT_TRUE(t.wait_for([&] { return has(t.row(4), 'W') && has(t.row(8), '|'); })) << t.screen_text();
    ASSERT_TRUE(t.wait_for([&] { return has(t.row(5), '|'); })) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

TEST(kavril_pastimes, pages_turn_with_down_and_esc_goes_back_twice) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.type("C");
    ASSERT_TRUE(t.wait_for_text("Using the toolkit")) << t.screen_text();
    t.type("1");
    ASSERT_TRUE(t.wait_for_text("1/14")) << t.screen_text();
    t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_for_text("2/14")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("DOS commands")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace
