// The factorization in a real terminal: F1 from the main menu, a 19-digit
// prime typed, the answer at once, F back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;

TEST(kavril_installed, factorizes_the_largest_19_digit_prime_at_once) {
    pty_options o = e2e::sized(21, 8);
    o.args = {"0", "nosplash"};
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the program keeps its blocks for the whole run
    pty_terminal t(INSTALLED_KAVRIL, o);
    ASSERT_TRUE(t.wait_for([&] { return t.row(1).find("Key codes") != std::string::npos; })) << t.screen_text();

    t.key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    ASSERT_TRUE(t.wait_for_text("Number:")) << t.screen_text();
    t.type("9999999999999999961");  // 19 digits end the entry
    ASSERT_TRUE(t.wait_for_text("F6:quit")) << t.screen_text();
    EXPECT_EQ(t.row(1), "9999999999999999961");
    EXPECT_EQ(t.row(2), "Prime number");
    EXPECT_EQ(t.row(3), "= 3162277660");

    t.unichar('F');
    ASSERT_TRUE(t.wait_for([&] { return t.row(1).find("Key codes") != std::string::npos; })) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

}  // namespace
