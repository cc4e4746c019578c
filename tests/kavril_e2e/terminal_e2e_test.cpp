// kavril on a real terminal as a user types at it: keypad keys, Esc in the
// game, Ctrl-C at the DOS prompt, long work shown as it goes, and the
// layout of a narrow terminal.
#include <gtest/gtest.h>

#include <string>

#include "kavril_session.h"

namespace {

using e2e::pty_terminal;
using kavril_e2e::at_menu;
using kavril_e2e::function_key;
using kavril_e2e::in_menu;

// Keypad Enter completes an entry as Enter does: the keypad gives the codes
// of the standard BIOS keyboard service.
TEST(kavril_terminal, keypad_enter_completes_a_number_entry) {
    pty_terminal t(INSTALLED_KAVRIL, at_menu());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    function_key(t, 1);
    ASSERT_TRUE(t.wait_for_text("Number:")) << t.screen_text();
    t.key(VTERM_KEY_KP_1);
    t.key(VTERM_KEY_KP_2);
    t.key(VTERM_KEY_KP_ENTER);
    ASSERT_TRUE(t.wait_for_text("F6:quit")) << t.screen_text();
    EXPECT_EQ(t.row(1), "12");
    function_key(t, 6);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

}  // namespace
