// kavril on a real terminal as a user types at it: keypad keys, Esc in the
// game, Ctrl-C at the DOS prompt, long work shown as it goes, and the
// layout of a narrow terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The game at 80 x 25, playing: the track reaches the marker row.
void start_game(pty_terminal& t) {
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("A");
    ASSERT_TRUE(t.wait_for_text("Play")) << t.screen_text();
    t.type("1");
    ASSERT_TRUE(t.wait_for([&] { return t.row(21).find('W') != std::string::npos; })) << t.screen_text();
}

void pause_ms(pty_terminal& t, int ms) { t.wait_for([] { return false; }, ms); }

// The screen moves on: the game has made a step.
bool next_step(pty_terminal& t) {
    const std::string before = t.screen_text();
    return t.wait_for([&] { return t.screen_text() != before; }, 3000);
}

// Esc and then another key within the same step are two keys: the Esc
// leaves the game (it was read as Alt+x when both were taken in together).
TEST(kavril_terminal, esc_then_a_key_in_the_same_game_step_leaves_the_game) {
    pty_terminal t(INSTALLED_KAVRIL, at_menu(80, 25));
    start_game(t);
    ASSERT_TRUE(next_step(t));
    t.key(VTERM_KEY_ESCAPE);
    pause_ms(t, 60);
    t.unichar('x');
    EXPECT_TRUE(t.wait_for([&] { return in_menu(t); }, 3000)) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

// A lone Esc acts at the next step, even at a slow pace of 2 s a step.
TEST(kavril_terminal, a_lone_esc_leaves_the_game_at_the_next_step) {
    pty_terminal t(INSTALLED_KAVRIL, at_menu(80, 25));
    start_game(t);
    t.type("S");
    t.type("2000");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(next_step(t));
    ASSERT_TRUE(next_step(t));  // a step at the new pace has begun
    const auto sent = std::chrono::steady_clock::now();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); }, 6000)) << t.screen_text();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    EXPECT_LT(took.count(), 3000) << "a step is 2000 ms";
    kavril_e2e::quit_from_menu(t);
}

// Esc and an arrow pressed quickly in a tool that sleeps or waits with a
// timeout (the game, the ticking clock) leave the tool for the menu, and
// kavril goes on: a burst in one write as tmux sends it, and a human's keys
// some milliseconds apart (the Esc before the arrow's bytes was taken for a
// lone Esc, and the extra Esc ended kavril).
TEST(kavril_terminal, esc_and_an_arrow_in_quick_succession_leave_only_the_tool) {
    struct keys_in_writes {
        const char* what;
        std::vector<std::string> writes;  // a gap between each two
        int gap_ms;
    };
    const keys_in_writes game_keys[] = {
        {"game: Esc, Right in one write", {"\x1B\x1BOC"}, 0},
        {"game: Up, Esc, Down 10 ms apart", {"\x1BOA", "\x1B", "\x1BOB"}, 10},
        {"game: Up, Esc, Down 30 ms apart", {"\x1BOA", "\x1B", "\x1BOB"}, 30},
        {"game: Up, Esc, Down 60 ms apart", {"\x1BOA", "\x1B", "\x1BOB"}, 60},
    };
    const keys_in_writes clock_keys[] = {
        {"clock: Esc, Down in one write", {"\x1B\x1BOB"}, 0},
        {"clock: Esc, Down 30 ms apart", {"\x1B", "\x1BOB"}, 30},
    };
    const auto play = [](const keys_in_writes& c, const std::function<void(pty_terminal&)>& start_tool) {
        SCOPED_TRACE(c.what);
        pty_terminal t(INSTALLED_KAVRIL, at_menu(80, 25));
        start_tool(t);
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            if (i > 0) pause_ms(t, c.gap_ms);
            t.send(c.writes[i]);
        }
        // Down scrolls the menu.
        EXPECT_TRUE(t.wait_for_text("Number tools", 3000)) << t.screen_text();
        pause_ms(t, 300);
        if (!t.running()) {
            ADD_FAILURE() << "kavril ended";
            return;
        }
        kavril_e2e::quit_from_menu(t);
    };
    for (const auto& c : game_keys)
        play(c, [](pty_terminal& t) {
            start_game(t);
            ASSERT_TRUE(next_step(t));
        });
    for (const auto& c : clock_keys)
        play(c, [](pty_terminal& t) {
            ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
            t.type("3");
            ASSERT_TRUE(t.wait_for([&] { return t.screen_text().find("Number tools") == std::string::npos; })) << t.screen_text();
            ASSERT_TRUE(next_step(t));  // the time ticks
        });
}

// The last row with anything on it: where the newest output is.
std::string last_line(const pty_terminal& t) {
    for (int r = t.rows(); r >= 1; --r)
        if (!t.row(r).empty()) return t.row(r);
    return "";
}

// At the DOS prompt Ctrl-C is a shell's: it drops the line being typed and
// continues at the wait after a command; kavril goes on (it ended with
// status 130 before).
TEST(kavril_terminal, ctrl_c_at_the_dos_prompt_drops_the_line_and_kavril_goes_on) {
    e2e::pty_options o = at_menu();
    o.directory = "/";
    pty_terminal t(INSTALLED_KAVRIL, o);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("5");
    ASSERT_TRUE(t.wait_for_row(1, "C:\\>")) << t.screen_text();
    t.type("ech");
    ASSERT_TRUE(t.wait_for_row(1, "C:\\>ech")) << t.screen_text();
    t.unichar('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "C:\\>ech^C" && t.row(2) == "C:\\>"; })) << t.screen_text();

    t.type("echo hi");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for([&] { return last_line(t) == "Key:next Esc:leave"; })) << t.screen_text();
    t.unichar('c', VTERM_MOD_CTRL);  // at the wait after a command: the next prompt
    ASSERT_TRUE(t.wait_for([&] { return last_line(t) == "C:\\>"; })) << t.screen_text();
    EXPECT_TRUE(t.running());

    // Esc cancels the line, Esc at the wait leaves; in the menu Ctrl-C ends kavril again.
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for([&] { return last_line(t) == "Key:next Esc:leave"; })) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.unichar('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 130);
}

// A replace-all over memory shows its matches as it goes, not only when it
// next waits for a key (the screen stayed on "Replace all? Esc=no").
TEST(kavril_terminal, a_replace_all_over_memory_shows_its_matches_as_it_goes) {
    e2e::pty_options o = at_menu(80, 25);
    o.env.push_back("KAVRIL_EMULATE_HARDWARE=1");
    pty_terminal t(INSTALLED_KAVRIL, o);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    t.type("6");
    ASSERT_TRUE(t.wait_for_text("F2")) << t.screen_text();
    function_key(t, 2);
    ASSERT_TRUE(t.wait_for_text("Find:")) << t.screen_text();
    t.type(" ");  // blanks are everywhere in the video memory
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Replace")) << t.screen_text();
    t.type(" ");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Segment:")) << t.screen_text();
    t.type("0");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Offset:")) << t.screen_text();
    t.type("0");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Match at")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Replace all? Esc=no")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(t.wait_for_text("Replacing all", 2000)) << t.screen_text();
    EXPECT_EQ(t.screen_text().find("Search ended"), std::string::npos) << "the replace-all was to be still at work";
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("Search stopped")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("F2")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
    kavril_e2e::quit_from_menu(t);
}

// A terminal narrower than 80 columns gets the calculator's layout in its
// top-left 21 x 8: the menu and the memory view fit, nothing wraps or scrolls.
TEST(kavril_terminal, a_narrow_terminal_gets_the_calculators_layout) {
    for (const auto& [columns, rows] : {std::pair{40, 8}, std::pair{60, 20}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        e2e::pty_options o = at_menu(columns, rows);
        o.env.push_back("KAVRIL_EMULATE_HARDWARE=1");
        pty_terminal t(INSTALLED_KAVRIL, o);
        ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
        EXPECT_TRUE(t.wait_for_row(8, "8 Number tools     \xE2\x86\x93")) << t.screen_text();
        t.type("6");
        ASSERT_TRUE(t.wait_for_text("F1")) << t.screen_text();
        function_key(t, 1);
        ASSERT_TRUE(t.wait_for([&] { return t.row(8).find(':') != std::string::npos; })) << t.screen_text();
        for (int r = 1; r <= 7; ++r) EXPECT_EQ(t.row(r).size(), 21u) << t.screen_text();
        EXPECT_LE(t.row(8).size(), 21u) << t.screen_text();
        for (int r = 9; r <= rows; ++r) EXPECT_EQ(t.row(r), "") << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(t.wait_for_text("F1")) << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(t.wait_for([&] { return in_menu(t); })) << t.screen_text();
        kavril_e2e::quit_from_menu(t);
    }
}

}  // namespace
