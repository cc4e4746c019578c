// Key 9 with the shipped texts: each of the two screens says that it waits
// for a key, and the second writes over the first one's key line.
#include <gtest/gtest.h>

#include "kavril_session.h"

namespace {

TEST(kavril_installed, screen_information_says_a_key_is_awaited_on_both_screens) {
    e2e::pty_terminal t(INSTALLED_KAVRIL, kavril_e2e::at_menu());
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();

    t.type("9");
    ASSERT_TRUE(t.wait_for_row(6, "Any key: more")) << t.screen_text();
    EXPECT_EQ(t.row(1), "Window 1,1-21,8");

    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_row(8, "Any key: menu")) << t.screen_text();
    EXPECT_EQ(t.row(6), "Screen cols 21");
    EXPECT_EQ(t.row(7), "Cursor 1,1");

    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace
