// kavril's start, splash and main menu window on the simulated machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "kavril/menu.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"
#include "textres/reader.h"

namespace {

using namespace keys;
using sim::keys;
using test_support::menu_of;
using test_support::prepared_text_file;
using test_support::texts_with;

// Each mark is one two-byte character, so it adds two bytes to the row strings compared below.
const std::string up_mark = "\xF6\x9E";
const std::string down_mark = "\xF6\x9F";

// Blanks fill the item up to column 19 and the mark starts in column 20: "Item 5" has 6 characters
// and gets 13 blanks. The item must not be longer than 19, because the unsigned subtraction would
// wrap.
std::string row_with_mark(const std::string& item, const std::string& mark) {
    return item + std::string(19 - item.size(), ' ') + mark;
}

std::vector<std::string> shipped_like_texts() {
    // The tests count on these shapes: twelve menu items are four more than the 8 rows shown at
    // once, and text 30 ends in a newline, so that text 38 printed after it lands on row 3.
    return texts_with(251, {{0, "Welcome\nto the splash"},
                            {1, "CD"},
                            {4, menu_of(12)},
                            {30, "L%d T%d R%d B%d\nA%d N%d M%d H%d\n"},
                            {38, "W%d X%d Y%d"},
                            {171, "Box too wide"}});
}

// Each scenario owns a fresh drive with its text file at the default place. Tests may change the
// drive or the machine between runs, and files stay there from one run to the next.
struct scenario {
    sim::temp_dir drive;
    sim::machine m;
    explicit scenario(const std::vector<std::string>& texts = shipped_like_texts(), int width = 21, int height = 8) {
        m.drive_c = drive.path;
        m.width = width;
        m.height = height;
        drive.write("KAVRIL/K_TEXT.DAT", prepared_text_file(texts));
    }
    // Every call starts kavril anew with only the given keys. Without arguments the splash comes
    // first, so such a run needs a key to get to the menu.
    sim::outcome run(std::vector<dos::key_code> k, const std::vector<std::string>& args = {}) {
        m.keys = std::move(k);
        return sim::run(m, kavril_main, args);
    }
};

TEST(kavril_start, shows_the_splash_then_the_menu) {
    scenario s;
    const auto splash = s.run({});
    EXPECT_EQ(splash.how, sim::ending::out_of_keys);
    EXPECT_EQ(splash.row(1), "Welcome");
    EXPECT_EQ(splash.row(2), "to the splash");
    EXPECT_TRUE(splash.cursor_hidden);

    const auto menu = s.run({ENTER});
    EXPECT_EQ(menu.row(1), "Item 1");
    EXPECT_EQ(menu.row(7), "Item 7");
    EXPECT_EQ(menu.row(8), row_with_mark("Item 8", down_mark));
}

TEST(kavril_start, second_argument_skips_the_splash_and_zero_means_default_file) {
    scenario s;
    // There is no 0X.DAT on the drive, so reaching the menu shows that a leading 0 alone selects
    // the default file.
    for (const auto& args : {std::vector<std::string>{"0", "nosplash"}, {"0X.DAT", "x"}}) {
        const auto run = s.run({}, args);
        EXPECT_EQ(run.how, sim::ending::out_of_keys);
        EXPECT_EQ(run.row(1), "Item 1") << args[0];
    }
}

TEST(kavril_start, copies_at_most_two_characters_of_the_drive_range) {
    scenario s(texts_with(251, {{1, "CDEFGH"}, {4, menu_of(12)}}));
    // The check runs inside the simulated program, right after the start code has filled
    // drive_range. Its result comes out as the exit status: 3 for "CD" with its terminator, 4 for
    // anything else.
    const auto run = sim::run(s.m, [](int argc, char** argv) -> int {
        kavril_start(argc, argv);
        return drive_range[2] == 0 && std::string(drive_range) == "CD" ? 3 : 4;
    }, {"0", "nosplash"});
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 3);
}

TEST(kavril_menu, scrolls_one_row_at_a_time_with_marks) {
    scenario s;
    const auto down4 = s.run(keys({DOWN, DOWN, DOWN, DOWN}), {"0", "n"});
    EXPECT_EQ(down4.row(1), row_with_mark("Item 5", up_mark));
    EXPECT_EQ(down4.row(8), "Item 12");  // last row shown: no mark below

    // With 12 items and 8 rows the top item can be 5 at most (12 - 8 + 1), so the fifth and sixth
    // DOWN change nothing.
    const auto past_end = s.run(keys({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}), {"0", "n"});
    EXPECT_EQ(past_end.row(1), row_with_mark("Item 5", up_mark));

    // The top item goes 2, 3, 2, 3, 2, 1.
    const auto back = s.run(keys({DOWN, DOWN, UP, DOWN, UP, UP}), {"0", "n"});
    EXPECT_EQ(back.row(1), "Item 1");
    EXPECT_EQ(back.row(8), row_with_mark("Item 8", down_mark));

    const auto one_down = s.run(keys({DOWN}), {"0", "n"});
    EXPECT_EQ(one_down.row(1), row_with_mark("Item 2", up_mark));
    EXPECT_EQ(one_down.row(8), row_with_mark("Item 9", down_mark));
}

// The taller screen does not lengthen the menu: it still shows 8 rows, leaves row 9 blank and
// keeps the marks in column 20.
TEST(kavril_menu, pc_screen_uses_letter_marks) {
    scenario s(shipped_like_texts(), 80, 25);
    const auto run = s.run(keys({DOWN}), {"0", "n"});
    EXPECT_EQ(run.row(1), row_with_mark("Item 2", "H"));
    EXPECT_EQ(run.row(8), row_with_mark("Item 9", "B"));
    EXPECT_EQ(run.row(9), "");
}

TEST(kavril_menu, other_keys_redraw_from_the_first_row) {
    scenario s;
    // Two DOWNs put Item 3 on top, so Item 1 can only be back because of the letters.
    const auto run = s.run(keys({DOWN, DOWN, "x", "a"}), {"0", "n"});
    EXPECT_EQ(run.row(1), "Item 1");
}

TEST(kavril_menu, cancel_keys_clear_the_screen_and_end_with_status_zero) {
    scenario s;
    for (dos::key_code cancel : {ESC, CANCEL}) {
        // No arguments here, so ENTER leaves the splash and the cancel key meets a scrolled menu.
        const auto run = s.run(keys({ENTER, DOWN, cancel}));
        EXPECT_EQ(run.how, sim::ending::exited);
        EXPECT_EQ(run.status, 0);
        // Seven newlines separate eight empty rows, which means a blank screen.
        EXPECT_EQ(run.screen_text(), std::string(7, '\n'));
        EXPECT_TRUE(run.cursor_hidden);
    }
}

TEST(kavril_menu, key_9_shows_the_screen_information) {
    scenario s;
    const auto first = s.run(keys({"9"}), {"0", "n"});
    EXPECT_EQ(first.row(1), "L1 T1 R21 B8");
    EXPECT_EQ(first.row(2), "A7 N7 M3 H8");
    // The second screen is added below the two lines of the first; one more ENTER returns to the
    // menu.
    const auto second = s.run(keys({"9", ENTER}), {"0", "n"});
    EXPECT_EQ(second.row(3), "W21 X1 Y1");
    const auto back = s.run(keys({"9", ENTER, ENTER}), {"0", "n"});
    EXPECT_EQ(back.row(1), "Item 1");
}

TEST(kavril_menu, key_9_shows_the_platforms_word_on_the_hardware_until_the_second_screen) {
    scenario s;
    s.m.hardware_note = "Real HW in use";
    const auto first = s.run(keys({"9"}), {"0", "n"});
    EXPECT_EQ(first.row(1), "L1 T1 R21 B8");
    EXPECT_EQ(first.row(8), "Real HW in use");
    const auto second = s.run(keys({"9", ENTER}), {"0", "n"});
    EXPECT_EQ(second.row(3), "W21 X1 Y1");
    EXPECT_EQ(second.row(8), "");
}

TEST(kavril_menu, more_items_than_rows_are_cut_off) {
    scenario s(texts_with(251, {{4, menu_of(15)}}));
    // Items 13 to 15 are never reached: six DOWNs stop where they do with 12 items.
    const auto run = s.run(keys({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}), {"0", "n"});
    EXPECT_EQ(run.row(1), row_with_mark("Item 5", up_mark));
    EXPECT_EQ(run.row(8), "Item 12");
}

// Calls show_menu without the main menu around it and turns the key it returns into a status: 5
// for ENTER, 6 for any other. The byte 0xFF ends a menu row.
int one_row_menu(int, char** argv) {
    opentxt(argv[0], "K_TEXT.DAT");
    const dos::key_code key = show_menu(1, "Only\xFF");
    return key == keys::ENTER ? 5 : 6;
}

TEST(kavril_menu, a_single_row_has_no_marks_and_does_not_scroll) {
    scenario s;
    s.m.keys = keys({DOWN, UP, DOWN});
    const auto waiting = sim::run(s.m, one_row_menu);
    // Running out of keys means that show_menu took all three arrows and was still waiting.
    EXPECT_EQ(waiting.how, sim::ending::out_of_keys);
    EXPECT_EQ(waiting.row(1), "Only");
    EXPECT_EQ(waiting.row(8), "");
    s.m.keys = keys({DOWN, ENTER});
    // Status 5 also shows that DOWN was not handed back as a choice, which would have given 6.
    EXPECT_EQ(sim::run(s.m, one_row_menu).status, 5);
}

TEST(kavril_menu, display_box_refuses_rows_wider_than_the_screen) {
    scenario s;
    s.m.keys = keys({ENTER});
    const auto run = sim::run(s.m, [](int, char** argv) -> int {
        // The refusal message is text 171, so the text file has to be open before the box is
        // drawn.
        opentxt(argv[0], "K_TEXT.DAT");
        auto* data = static_cast<char*>(dos::zalloc(22 * 2));
        // One column more than the screen's 21. Status 1 proves that display_box ended the program
        // itself, since returning from it would lead to status 0.
        display_box(data, 22, 2, 8, 0);
        return 0;
    });
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.row(1), "Box too wide");
}

TEST(kavril_text_file, missing_file_asks_for_a_path) {
    scenario s;
    s.drive.write("OTHER/TEXTS.DAT", prepared_text_file(shipped_like_texts()));
    // The constructor has already written the default file, so it must go before the prompt can
    // appear.
    std::filesystem::remove(s.drive.file("KAVRIL/K_TEXT.DAT"));

    const auto prompt = s.run({});
    EXPECT_EQ(prompt.how, sim::ending::out_of_keys);
    EXPECT_NE(prompt.row(1).find(" free"), std::string::npos);
    // These words come from the program itself, as no text file is open yet.
    EXPECT_EQ(prompt.row(2), "K_TEXT.DAT missing");
    EXPECT_EQ(prompt.row(3), "path?:");

    const auto typed = s.run(keys({"C:\\OTHER\\TEXTS.DAT", ENTER}));
    EXPECT_EQ(typed.how, sim::ending::out_of_keys);
    EXPECT_EQ(typed.row(1), "Welcome");

    // A path that leads nowhere does not end the program; ESC does, with status 1 where the menu's
    // ESC gives 0.
    const auto cancelled = s.run(keys({"C:\\NOPE", ENTER, ESC}));
    EXPECT_EQ(cancelled.how, sim::ending::exited);
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.screen_text(), std::string(7, '\n'));
}

TEST(kavril_text_file, a_name_with_a_directory_is_looked_for_beside_the_program) {
    // The message expected below is 26 characters long and would not fit in one row of 21.
    scenario s(shipped_like_texts(), 80, 25);
    s.drive.write("OTHER/TEXTS.DAT", prepared_text_file(shipped_like_texts()));
    // The file exists at this very path and is still reported missing, because the name is looked
    // up under the program's own directory. SUB\T.DAT is found there.
    const auto beside = s.run({}, {"C:\\OTHER\\TEXTS.DAT"});
    EXPECT_EQ(beside.row(2), "C:\\OTHER\\TEXTS.DAT missing");
    s.drive.write("KAVRIL/SUB/T.DAT", prepared_text_file(shipped_like_texts()));
    const auto sub = s.run({}, {"SUB\\T.DAT"});
    EXPECT_EQ(sub.row(1), "Welcome");
}

}  // namespace
