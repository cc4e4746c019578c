// kavril in a real terminal, started through the installed link: splash,
// menu, scrolling, leaving with Esc, and the terminal given back.
#include <gtest/gtest.h>

#include <string>

#include "kavril_session.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;
using e2e::expect_terminal_as_found;

using kavril_e2e::terminal;

// Column 20 of a row: where the menu window puts its scroll marks.
std::string mark(const pty_terminal& t, int row) {
    const std::string text = t.row(row);
    // Each item is 19 single-column characters; the mark follows.
    std::size_t at = 0;
    // Nineteen passes, one for each column before the mark. On "8 Number tools     ↓" they leave
    // at = 19, where the three bytes of the arrow begin.
    for (int column = 1; column < 20 && at < text.size(); ++column) {
        // A UTF-8 continuation byte has 10 as its top bits. Skipping those after the lead byte
        // makes a multi-byte character count as one column.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    // The whole rest of the row is returned, so a comparison with a mark also fails if anything
    // follows it. A row that ends before column 20 counts as unmarked.
    return at < text.size() ? text.substr(at) : " ";
}

TEST(kavril_installed, shows_splash_and_menu_scrolls_and_leaves_with_esc) {
    pty_terminal t(INSTALLED_KAVRIL, terminal(21, 8));
    ASSERT_TRUE(t.wait_for_text("KAVRIL")) << t.screen_text();
    EXPECT_FALSE(t.cursor_visible());

    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for([&] { return mark(t, 8) == "↓"; })) << t.screen_text();
    EXPECT_NE(t.row(1).find("Key codes"), std::string::npos);
    EXPECT_EQ(mark(t, 1), " ");

    // Eight of the twelve items fit, so four steps bring the last one to row 8: nothing is left
    // below, but items are now hidden above.
    for (int i = 0; i < 4; ++i) t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_for([&] { return t.row(8).find("Text pages") != std::string::npos; })) << t.screen_text();
    EXPECT_EQ(mark(t, 1), "↑");
    EXPECT_EQ(mark(t, 8), " ");

    t.key(VTERM_KEY_UP);
    ASSERT_TRUE(t.wait_for([&] { return t.row(8).find("File explorer") != std::string::npos; })) << t.screen_text();

    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    expect_terminal_as_found(t);
}

TEST(kavril_installed, pc_screen_uses_letter_marks_and_nosplash_goes_straight_to_the_menu) {
    pty_terminal t(INSTALLED_KAVRIL, kavril_e2e::at_menu(80, 25));
    // The menu keeps to eight rows on the 25-row screen too, so its lower mark is still in row 8.
    ASSERT_TRUE(t.wait_for([&] { return mark(t, 8) == "B"; })) << t.screen_text();
    EXPECT_NE(t.row(1).find("Key codes"), std::string::npos);
    t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_for([&] { return mark(t, 1) == "H"; })) << t.screen_text();
    kavril_e2e::cancel(t);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    expect_terminal_as_found(t);
}

TEST(kavril_installed, missing_text_file_prompt_and_cancel_give_status_one) {
    pty_options o = terminal(21, 8);
    // This name takes the place of the "0" that at_menu() passes for the shipped texts.
    o.args = {"NOSUCH.DAT"};
    pty_terminal t(INSTALLED_KAVRIL, o);
    ASSERT_TRUE(t.wait_for_text("NOSUCH.DAT missing")) << t.screen_text();
    EXPECT_TRUE(t.wait_for_text("path?:"));
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    expect_terminal_as_found(t);
}

}  // namespace
