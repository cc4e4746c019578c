// The factorization in a real terminal: F1 from the main menu, a 19-digit
// prime typed, the answer at once, F back to the menu.
#include <gtest/gtest.h>

#include "kavril_session.h"

namespace {

using e2e::pty_terminal;
using kavril_e2e::in_menu;

TEST(kavril_installed, factorizes_the_largest_19_digit_prime_at_once) {
    pty_terminal t(INSTALLED_KAVRIL, kavril_e2e::at_menu());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();

    kavril_e2e::function_key(t, 1);
    ASSERT_TRUE(t.wait_for_text("Number:")) << t.screen_text();
    t.type("9999999999999999961");  // 19 digits end the entry
    ASSERT_TRUE(t.wait_for_text("F6:quit")) << t.screen_text();
    EXPECT_EQ(t.row(1), "9999999999999999961");
    EXPECT_EQ(t.row(2), "Prime number");
    EXPECT_EQ(t.row(3), "= 3162277660");

    t.unichar('F');
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

}  // namespace
