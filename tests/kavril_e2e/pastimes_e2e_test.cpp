// The track game and the reference pages in a real terminal, with the
// shipped texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kavril_session.h"

namespace {

using e2e::pty_terminal;
using kavril_e2e::at_menu;

bool has(const std::string& row, char c) { return row.find(c) != std::string::npos; }

TEST(kavril_pastimes, the_game_runs_until_esc_brings_back_the_menu_on_both_layouts) {
    for (const auto& [columns, rows] : {std::pair{21, 8}, std::pair{80, 25}}) {
        pty_terminal t(INSTALLED_KAVRIL, at_menu(columns, rows));
        ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
        t.type("A");
        ASSERT_TRUE(t.wait_for_text("Play")) << t.screen_text();
        t.type("1");
        // The marker four rows above the bottom, the track coming up from
        // the bottom row: after four steps its first row is a row below the
        // marker.
        const int marker = rows - 4;
        ASSERT_TRUE(t.wait_for([&] { return has(t.row(marker), 'W') && has(t.row(rows), '|'); })) << t.screen_text();
        ASSERT_TRUE(t.wait_for([&] { return has(t.row(marker + 1), '|'); })) << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
        kavril_e2e::quit_from_menu(t);
    }
}

TEST(kavril_pastimes, pages_turn_with_down_and_esc_goes_back_twice) {
    pty_terminal t(INSTALLED_KAVRIL, at_menu());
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
