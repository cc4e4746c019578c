// kavril's key inspector, character table, clock and command prompt in a
// real 21 x 8 terminal, started from the main menu with the terminal's own
// key sequences, and left with Esc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "kavril_session.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;
using kavril_e2e::function_key;
using kavril_e2e::in_menu;
using kavril_e2e::leave_kavril;

pty_options calculator_screen(int columns = 21, int rows = 8) {
    pty_options o = kavril_e2e::at_menu(columns, rows);
    o.directory = "/";
    return o;
}

// The last row with anything on it: where the newest output is.
std::string last_line(const pty_terminal& t) {
    for (int r = t.rows(); r >= 1; --r)
        if (!t.row(r).empty()) return t.row(r);
    return "";
}

bool last_line_is(pty_terminal& t, const std::string& text, int timeout_ms = 5000) {
    return t.wait_for([&] { return last_line(t) == text; }, timeout_ms);
}

// A command's last line of output, with the keys of the wait below it.
bool output_ends_with(pty_terminal& t, const std::string& text, int timeout_ms) {
    return t.wait_for([&] {
        for (int r = t.rows(); r >= 2; --r)
            if (!t.row(r).empty()) return t.row(r) == "Key:next Esc:leave" && t.row(r - 1) == text;
        return false;
    }, timeout_ms);
}

// After a command: a key brings the next prompt. A key pressed while the
// command is still ending goes to the command instead, so it is pressed
// again until the prompt comes (an Enter on the empty line does nothing).
bool prompt_again(pty_terminal& t, const std::string& prompt) {
    for (int tries = 0; tries < 5; ++tries) {
        t.key(VTERM_KEY_ENTER);
        if (last_line_is(t, prompt, 2000)) return true;
    }
    return false;
}

// A pause for the program to get on with something nobody can see.
void pause_ms(pty_terminal& t, int ms) { t.wait_for([] { return false; }, ms); }

TEST(kavril_system_tools, key_inspector_shows_the_codes_the_terminal_keys_give) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("1");
    ASSERT_TRUE(t.wait_for_row(1, "KEY INSPECTOR")) << t.screen_text();

    const struct {
        e2e::key_input key;
        const char* character;
        const char* code;
        const char* name;
    } cases[] = {
        {e2e::vterm_function(1), "Char ';' (59)", "Code (15104)", "Name [F1]"},
        {e2e::vterm_key(VTERM_KEY_UP), "Char 'H' (72)", "Code (18432)", "Name [UP]"},
        {e2e::vterm_char('x', VTERM_MOD_ALT), "Char '-' (45)", "Code (11520)", "Name [OTHER KEY]"},
        {e2e::vterm_char('a', VTERM_MOD_ALT), "Char '8' (56)", "Code (14336)", "Name [ALPHA]"},
        {e2e::vterm_char('A'), "Char 'A' (65)", "Code (7745)", "Name [A]"},
        {e2e::vterm_key(VTERM_KEY_ENTER), "Char (13)", "Code (7181)", "Name [OTHER KEY]"},
        {e2e::vterm_function(12), "Char '*' (42)", "Code (10752)", "Name [SHIFT]"},
        {e2e::vterm_key(VTERM_KEY_INS), "Char 'R' (82)", "Code (20992)", "Name [INS]"},
        {e2e::vterm_key(VTERM_KEY_PAGEDOWN), "Char 'Q' (81)", "Code (20736)", "Name [OTHER KEY]"},
        {e2e::vterm_char('a', VTERM_MOD_CTRL), "Char '\xE2\x98\xBA' (1)", "Code (7681)", "Name [OTHER KEY]"},
        {e2e::vterm_key(VTERM_KEY_KP_5), "Char '5' (53)", "Code (19509)", "Name [5]"},
        {e2e::vterm_key(VTERM_KEY_KP_DIVIDE), "Char '/' (47)", "Code (13615)", "Name [OTHER KEY]"},
    };
    for (const auto& c : cases) {
        e2e::send(t, c.key);
        EXPECT_TRUE(t.wait_for([&] { return t.row(2) == c.character && t.row(3) == c.code && t.row(4) == c.name; }))
            << c.code << "\n" << t.screen_text();
    }

    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_row(7, "Esc again: leave")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    leave_kavril(t);
}

TEST(kavril_system_tools, character_table_draws_code_page_437_and_the_calculator_characters) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("2");
    // The lead bytes without a second byte stand alone as their own glyphs.
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) == "  0 ' ' '÷ ' '≈ '" && t.row(2) == "  1 '☺' '÷☺' '≈☺'"; }))
        << t.screen_text();

    function_key(t, 2);
    t.type("65");
    t.key(VTERM_KEY_ENTER);
    // A two-byte character each.
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) == " 65 'A' '▫' '▫'" && t.row(7) == " 71 'G' '▫' '▫'"; }))
        << t.screen_text();

    // The bell code rings the terminal's bell; nothing else of it shows.
    function_key(t, 2);
    t.type("1");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_row(7, "  7 '' '÷' '≈'")) << t.screen_text();
    EXPECT_GT(t.bells(), 0);

    t.key(VTERM_KEY_ESCAPE);
    leave_kavril(t);
}

TEST(kavril_system_tools, character_table_on_the_pc_screen_shows_both_bytes) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen(80, 25));
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("2");
    function_key(t, 2);
    t.type("128");
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) == "128 'Ç' '÷Ç' '≈Ç'" && t.row(8) == "Arrows:move F2:code"; }))
        << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    leave_kavril(t);
}

TEST(kavril_system_tools, clock_ticks) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("3");
    ASSERT_TRUE(t.wait_for([&] { return t.row(5).rfind("Time ", 0) == 0; })) << t.screen_text();
    const std::string first = t.row(5);
    EXPECT_TRUE(t.wait_for([&] { return t.row(5) != first; }, 2000)) << first;
    const std::string second = t.row(5);
    EXPECT_TRUE(t.wait_for([&] { return t.row(5) != second; }, 2000)) << second;
    t.key(VTERM_KEY_ESCAPE);
    leave_kavril(t);
}

// The test's terminal asks for the emulated PC (as every run of the
// harness does): its clock is set, and the host's stays as it was.
TEST(kavril_system_tools, setting_the_date_and_time_sets_the_emulated_pcs_clock_only) {
    const std::time_t host_before = std::time(nullptr);
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("3");
    ASSERT_TRUE(t.wait_for([&] { return t.row(5).rfind("Time ", 0) == 0; })) << t.screen_text();
    function_key(t, 2);
    t.type("091530");
    ASSERT_TRUE(t.wait_for_text("Press a key to set")) << t.screen_text();
    t.type(" ");
    EXPECT_TRUE(t.wait_for([&] { return t.row(5).rfind("Time 09:15:3", 0) == 0; })) << t.screen_text();
    function_key(t, 1);
    t.type("20300615");
    EXPECT_TRUE(t.wait_for_text("Date 2030-06-15")) << t.screen_text();
    EXPECT_EQ(t.row(5).rfind("Time 09:15:3", 0), 0u) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    leave_kavril(t);
    EXPECT_LT(std::abs(static_cast<long>(std::time(nullptr) - host_before)), 60L) << "the host's clock moved";
}

TEST(kavril_system_tools, command_prompt_runs_commands_in_the_window) {
    pty_terminal t(INSTALLED_KAVRIL, calculator_screen());
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    const termios in_kavril = t.modes();
    t.type("5");
    ASSERT_TRUE(t.wait_for_row(1, "C:\\>")) << t.screen_text();
    function_key(t, 9);  // digits type digits, not letters

    t.type("echo hi");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_row(2, "hi")) << t.screen_text();
    ASSERT_TRUE(prompt_again(t, "C:\\>")) << t.screen_text();

    // A change of directory stays, as on DOS, and the prompt shows it.
    t.type("cd /tmp");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(prompt_again(t, "C:\\tmp>")) << t.screen_text();

    // A command that reads its input gets what the user types.
    t.type("read a; echo \"got $a\"");
    t.key(VTERM_KEY_ENTER);
    t.type("xyz");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("got xyz")) << t.screen_text();
    ASSERT_TRUE(prompt_again(t, "C:\\tmp>")) << t.screen_text();

    // Ctrl-C stops a running command, and kavril goes on.
    t.type("sleep 30");
    t.key(VTERM_KEY_ENTER);
    pause_ms(t, 300);  // so that the sleep has started
    t.unichar('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_for_text("^C")) << t.screen_text();
    ASSERT_TRUE(prompt_again(t, "C:\\tmp>")) << t.screen_text();
    EXPECT_TRUE(t.running());

    // Much output and binary bytes pass through the window.
    t.type("seq 10000");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(output_ends_with(t, "10000", 10000)) << t.screen_text();
    ASSERT_TRUE(prompt_again(t, "C:\\tmp>")) << t.screen_text();
    t.type("head -c 5000 /dev/urandom; echo; echo done");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(output_ends_with(t, "done", 10000)) << t.screen_text();
    pause_ms(t, 500);  // the command ends: the Esc below is kavril's

    // The terminal is in kavril's modes, and kavril's screen is whole.
    const termios after = t.modes();
    EXPECT_EQ(after.c_lflag, in_kavril.c_lflag);
    EXPECT_EQ(after.c_iflag, in_kavril.c_iflag);
    EXPECT_EQ(after.c_oflag, in_kavril.c_oflag);
    t.key(VTERM_KEY_ESCAPE);
    EXPECT_TRUE(t.wait_for([&] { return in_menu(t) && t.row(8).find("8 Number tools") != std::string::npos; }))
        << t.screen_text();
    leave_kavril(t);
}

}  // namespace
