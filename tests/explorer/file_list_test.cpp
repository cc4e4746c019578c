// The drive-wide file list: its window, scrolling, the run question and
// the keys that leave it.
#include <gtest/gtest.h>

#include <cstdio>

#include "console/keys.h"
#include "explorer_fixture.h"

namespace {

using namespace keys;
using explorer_test::explorer_machine;
using explorer_test::kavril_path;
using explorer_test::list_row;
using sim::keys;

// The marks of the small default screen: the first ends row 1 when entries lie above the window,
// the second ends row 8 when entries lie below it.
const std::string up_mark = "\xF6\x9E";
const std::string down_mark = "\xF6\x9F";

// Programs P1.EXE .. Pn.EXE on drive D.
struct programs_on_d : explorer_machine {
    // The tests stay at nine programs or fewer, so every name has one digit and every row the same
    // length.
    explicit programs_on_d(int n, int width = 21, int height = 8) : explorer_machine(width, height) {
        for (int i = 1; i <= n; ++i) drive('D').write("P" + std::to_string(i) + ".EXE", "program");
    }
    // The first argument is the path to hand back to, which also skips the splash; "DD" scans
    // drive D alone. Each call starts the program afresh, so a test repeats the keys that lead to
    // the state it wants.
    sim::outcome list(std::vector<dos::key_code> k) { return run(std::move(k), {kavril_path, "DD"}); }
};

// Puts the mark behind column 19: "A  D:\P1.EXE" has 12 characters and gets 7 blanks. The row may
// not be longer than 19, as the subtraction is unsigned; a letter, two blanks and a path cut to 16
// just fit.
std::string padded(const std::string& row, const std::string& mark) {
    return row + std::string(19 - row.size(), ' ') + mark;
}

TEST(explorer_list, a_short_list_labels_its_rows_and_has_no_marks) {
    // Both counts are below the eight rows of the window, so row n + 1 is still on the screen and
    // can be checked for a stray label.
    for (int n : {3, 7}) {
        programs_on_d x(n);
        // Letters past the last row, a lower-case letter, a digit, other keys.
        std::vector<dos::key_code> k = keys({"a", "1", F3, F4, F6, DOWN});
        // With 3 programs this adds D to H, with 7 only H.
        for (char letter = static_cast<char>('A' + n); letter <= 'H'; ++letter) k.push_back(sim::keys({std::string(1, letter).c_str()})[0]);
        const auto run = x.list(k);
        ASSERT_EQ(run.how, sim::ending::out_of_keys);
        for (int r = 1; r <= n; ++r)
            EXPECT_EQ(run.row(r), list_row(static_cast<char>('A' + r - 1), "D:\\P" + std::to_string(r) + ".EXE"));
        EXPECT_EQ(run.row(n + 1), "") << "no label after the last row";
        EXPECT_EQ(run.out.find("Run"), std::string::npos) << "rows without an entry select nothing";
    }
}

// The boundary case: eight entries fill the eight rows exactly, so the last row carries no mark
// and two presses of Down leave P1 on top.
TEST(explorer_list, a_full_window_has_no_mark_below_and_does_not_scroll) {
    programs_on_d x(8);
    const auto run = x.list(keys({DOWN, DOWN}));
    EXPECT_EQ(run.row(1), list_row('A', "D:\\P1.EXE"));
    EXPECT_EQ(run.row(8), list_row('H', "D:\\P8.EXE"));
}

TEST(explorer_list, nine_entries_scroll_one_row_with_marks) {
    programs_on_d x(9);
    const auto top = x.list({});
    EXPECT_EQ(top.row(1), list_row('A', "D:\\P1.EXE"));
    EXPECT_EQ(top.row(8), padded(list_row('H', "D:\\P8.EXE"), down_mark));

    // Nine entries allow a single step, so the second Down must change nothing. At the end of the
    // list the lower mark is gone and the upper one has appeared.
    for (const auto& k : {keys({DOWN}), keys({DOWN, DOWN})}) {
        const auto down = x.list(k);
        EXPECT_EQ(down.row(1), padded(list_row('A', "D:\\P2.EXE"), up_mark));
        EXPECT_EQ(down.row(8), list_row('H', "D:\\P9.EXE"));
    }
    const auto back = x.list(keys({DOWN, UP}));
    EXPECT_EQ(back.screen_text(), top.screen_text());

    // After a scroll the letters name the rows shown.
    const auto chosen = x.list(keys({DOWN, "H"}));
    // The window now shows P2 to P9, so H is P9; before the scroll it was P8.
    EXPECT_NE(chosen.out.find("Run D:\\P9.EXE ?"), std::string::npos);
}

// The larger screen has 25 rows, yet the window keeps its eight: P9 appears in row 8 only after a
// scroll. The marks are plain letters here, still behind column 19.
TEST(explorer_list, pc_screen_uses_letter_marks) {
    programs_on_d x(9, 80, 25);
    const auto run = x.list(keys({DOWN}));
    EXPECT_EQ(run.row(1), padded(list_row('A', "D:\\P2.EXE"), "H"));
    EXPECT_EQ(run.row(8), list_row('H', "D:\\P9.EXE"));
    const auto top = x.list({});
    EXPECT_EQ(top.row(8), padded(list_row('H', "D:\\P8.EXE"), "B"));
}

TEST(explorer_list, a_letter_asks_and_runs_the_program_without_arguments) {
    programs_on_d x(3);
    const auto asked = x.list(keys({"B"}));
    EXPECT_NE(asked.out.find("\n\nRun D:\\P2.EXE ?"), std::string::npos);

    const auto ran = x.list(keys({"B", ENTER}));
    EXPECT_EQ(ran.how, sim::ending::replaced);
    EXPECT_EQ(ran.replaced_by, "D:\\P2.EXE");
    // The only argument is the program's own path, its argv[0].
    EXPECT_EQ(ran.replace_args, std::vector<std::string>{"D:\\P2.EXE"});
    EXPECT_NE(ran.out.find("\nExecuting...D:\\P2.EXE"), std::string::npos);

    // Esc declines: the window is drawn again in full.
    for (dos::key_code cancel : {ESC, CANCEL}) {
        const auto declined = x.list(keys({"B", cancel}));
        EXPECT_EQ(declined.how, sim::ending::out_of_keys);
        EXPECT_EQ(declined.out.find("Executing"), std::string::npos);
        EXPECT_EQ(declined.row(1), list_row('A', "D:\\P1.EXE"));
        // With three entries row 4 is the first below the list, so an empty row shows that the
        // question was wiped.
        EXPECT_EQ(declined.row(4), "");
    }
}

TEST(explorer_list, a_path_is_cut_to_sixteen_characters_and_a_failed_run_redraws) {
    explorer_machine x;
    x.drive('D').write("TOOLS/LONGNAME.EXE", "p");
    const auto list = x.run(keys({F2, "tools\\*.exe", ENTER}), {kavril_path, "DD"});
    // The full path "D:\tools\LONGNAME.EXE" has 21 characters, and the first 16 end after LONGNAM.
    // The directory appears as typed in the pattern, not as it is on the disk.
    EXPECT_EQ(list.row(1), list_row('A', "D:\\tools\\LONGNAM"));

    // The cut path is also the one that is run, and no such file exists, so the start fails and
    // control comes back to explorer.
    const auto failed = x.run(keys({F2, "tools\\*.exe", ENTER, "A", ENTER}), {kavril_path, "DD"});
    EXPECT_NE(failed.out.find("Run D:\\tools\\LONGNAM ?"), std::string::npos);
    EXPECT_NE(failed.err.find("ERROR: "), std::string::npos);
    EXPECT_EQ(failed.how, sim::ending::out_of_keys);  // waiting for a key after the report

    // The additional Enter answers the report, after which the list is drawn again.
    const auto redrawn = x.run(keys({F2, "tools\\*.exe", ENTER, "A", ENTER, ENTER}), {kavril_path, "DD"});
    EXPECT_EQ(redrawn.row(1), list_row('A', "D:\\tools\\LONGNAM"));
    EXPECT_EQ(redrawn.row(2), "");
}

TEST(explorer_list, a_row_runs_its_whole_path_even_with_a_space_in_it) {
    explorer_machine x;
    // A host directory with a space, reached by its name as typed; D:\\X.EXE
    // is what a path cut at the space would run.
    x.drive('D').write("X Y/P.EXE", "p");
    x.drive('D').write("X.EXE", "another program");
    const auto ran = x.run(keys({F2, "x y\\*.exe", ENTER, "A", ENTER}), {kavril_path, "DD"});
    EXPECT_NE(ran.out.find("Run D:\\x y\\P.EXE ?"), std::string::npos);
    EXPECT_EQ(ran.how, sim::ending::replaced);
    EXPECT_EQ(ran.replaced_by, "D:\\x y\\P.EXE");
}

TEST(explorer_list, only_plain_files_are_listed) {
    explorer_machine x;
    // Writing a file inside it creates DIR.EXE as a directory; it matches the pattern and must
    // still be left out.
    x.drive('D').write("DIR.EXE/INSIDE", "a directory named like a program");
    x.drive('D').write("REAL.EXE", "p");
    x.drive('D').write(".HIDDEN.EXE", "a dot file is hidden, and hidden files count");
    const auto run = x.run({}, {kavril_path, "DD"});
    // The leading dot does not fit a DOS name, so the file is listed under a short alias.
    EXPECT_EQ(run.row(1), list_row('A', "D:\\HIDDEN~1.EXE"));
    EXPECT_EQ(run.row(2), list_row('B', "D:\\REAL.EXE"));
    EXPECT_EQ(run.row(3), "");
}

TEST(explorer_list, an_empty_result_says_so_and_names_the_keys) {
    explorer_machine x;
    x.drive('D').write("README.TXT", "no program here");
    const auto empty = x.run({}, {kavril_path, "DD"});
    EXPECT_EQ(empty.how, sim::ending::out_of_keys);
    // The whole screen is compared, so a leftover row or label would fail the test as well.
    EXPECT_EQ(empty.screen_text(),
              "No file matches\n*.exe\n\nF1 other drives\nF2 other pattern\nF5 file operations\nEsc leave\n");
    // A list of no entries must not be reported as a failed allocation.
    EXPECT_EQ(empty.out.find("memory"), std::string::npos);

    // Letters and scrolling do nothing; F2 then finds the file.
    const auto next = x.run(keys({"A", DOWN, UP, F2, "*.txt", ENTER}), {kavril_path, "DD"});
    EXPECT_EQ(next.row(1), list_row('A', "D:\\README.TXT"));
    const auto ops = x.run(keys({F5}), {kavril_path, "DD"});
    EXPECT_EQ(ops.row(1), "File operation");
    const auto back = x.run(keys({ESC}), {kavril_path, "DD"});
    EXPECT_EQ(back.how, sim::ending::replaced);
    EXPECT_EQ(back.replaced_by, kavril_path);
}

// Scrolls a list of F001.EXE .. Fnnn.EXE on drive D from top to bottom and
// returns every entry shown, in order: the top window, then the row that
// each Down brings in.
std::vector<std::string> scrolled_entries(explorer_machine& x, int n) {
    std::vector<dos::key_code> downs(static_cast<std::size_t>(n > 8 ? n - 8 : 0), DOWN);
    for (std::size_t k = 0; k < downs.size(); ++k) x.m.keep_screen_before.insert(k);
    const auto run = x.run(downs, {kavril_path, "DD"});
    EXPECT_EQ(run.how, sim::ending::out_of_keys);
    const auto entry = [](const std::string& row) {  // the 16 characters after the letter, trimmed
        std::string e = row.size() > 3 ? row.substr(3, 16) : "";
        e.erase(e.find_last_not_of(' ') + 1);
        return e;
    };
    std::vector<dos::screen_model> screens;
    for (const auto& [key, screen] : run.kept_screens) screens.push_back(screen);
    screens.push_back(run.screen);
    std::vector<std::string> shown;
    for (int r = 1; r <= 8 && r <= n; ++r) shown.push_back(entry(screens.front().row_bytes(r)));
    for (std::size_t s = 1; s < screens.size(); ++s) shown.push_back(entry(screens[s].row_bytes(8)));
    return shown;
}

std::string numbered_program(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.EXE", i);
    return name;
}

// The list is built in growing blocks; across each step, and when memory
// allows only the exact size, no file is lost or doubled.
TEST(explorer_list, long_lists_show_every_file_in_order) {
    const struct {
        int files;
        std::uint64_t memory_limit;  // 0: the machine's usual memory
    } cases[] = {{64, 0}, {65, 0}, {129, 0}, {257, 0}, {100, 100 * 17}};
    for (const auto& c : cases) {
        explorer_machine x;
        if (c.memory_limit != 0) x.m.memory_limit = c.memory_limit;
        std::vector<std::string> expected;
        for (int i = 1; i <= c.files; ++i) {
            x.drive('D').write(numbered_program(i), "program");
            expected.push_back(std::string("D:\\") + numbered_program(i));
        }
        EXPECT_EQ(scrolled_entries(x, c.files), expected) << c.files << " files";
    }
}

TEST(explorer_list, a_list_that_does_not_fit_in_memory_hands_back_or_ends_the_program) {
    programs_on_d x(3);
    x.m.memory_limit = 40;  // less than 3 entries of 17 bytes
    const auto shown = x.list({});
    EXPECT_EQ(shown.row(1), "Not enougth memory fo");
    // Started from kavril: back to it after the key.
    const auto back = x.list(keys({ENTER}));
    EXPECT_EQ(back.how, sim::ending::replaced);
    EXPECT_EQ(back.replaced_by, kavril_path);
    EXPECT_NE(back.out.find("Not enougth memory for list of files 3"), std::string::npos);
    EXPECT_NE(back.out.find("\nReturned in main function"), std::string::npos);
    // Started alone: nothing to go back to, the program ends.
    const auto ended = x.run(keys({ENTER, ENTER}), {});
    EXPECT_EQ(ended.how, sim::ending::exited);
    EXPECT_EQ(ended.status, 0);
    EXPECT_NE(ended.out.find("Not enougth memory for list of files 3"), std::string::npos);
}

TEST(explorer_list, f5_opens_the_file_operations_for_good) {
    programs_on_d x(3);
    // Were the list still in charge, "x" would select nothing and the run would end out of keys.
    const auto run = x.list(keys({F5, "x"}));
    EXPECT_EQ(run.how, sim::ending::replaced);  // any other key of the menu hands back
    EXPECT_EQ(run.replaced_by, kavril_path);
}

TEST(explorer_list, display_list_refuses_rows_wider_than_the_screen) {
    explorer_machine x;
    x.m.keys = keys({ENTER});
    const auto run = sim::run(x.m, [](int, char**) -> int {
        // A width of 22 is one more than the 21 columns of the default machine. Status 5 would
        // mean that the call had returned; the expected 1 shows that display_list ends the program
        // itself.
        display_list(nullptr, 22, 0, 8, 0);
        return 5;
    });
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ERROR calling function display_list");
}

}  // namespace
