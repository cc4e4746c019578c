// explorer's command line, drive ranges and the two prompts of the list.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "explorer_fixture.h"

namespace {

using namespace keys;
using explorer_test::explorer_machine;
using explorer_test::kavril_path;
using explorer_test::list_row;
using sim::keys;

struct lettered_drives : explorer_machine {
    lettered_drives() {
        drive('D').write("DTOOL.EXE", "d");
        drive('E').write("ETOOL.EXE", "e");
        drive('E').write("NOTES.TXT", "not a program");
    }
};

TEST(explorer_command_line, splash_only_without_arguments_and_the_hand_back_fails_without_a_path) {
    lettered_drives x;
    const auto splash = x.run({}, {});
    EXPECT_EQ(splash.how, sim::ending::out_of_keys);
    EXPECT_EQ(splash.row(1), "KAVRIL EXPLORER 1.1");
    EXPECT_TRUE(splash.cursor_hidden);

    // Drives A to Z; cancelling cannot hand back to an empty path.
    const auto list = x.run({ENTER}, {});
    EXPECT_EQ(list.row(1), list_row('A', "D:\\DTOOL.EXE"));
    EXPECT_EQ(list.row(2), list_row('B', "E:\\ETOOL.EXE"));
    const auto left = x.run({ENTER, ESC}, {});
    EXPECT_EQ(left.how, sim::ending::exited);
    EXPECT_EQ(left.status, 1);
    EXPECT_NE(left.out.find("\n\nExiting..."), std::string::npos);
}

TEST(explorer_command_line, cancel_hands_back_to_the_return_path_without_splash) {
    // A return path deeper than a DOS path, as a host directory often is, comes back whole.
    const std::string deep = std::string(120, 'D') + "/" + std::string(100, 'E');
    lettered_drives d;
    d.drive('C').write(deep + "/KAVRIL.EXE", "kavril");
    const std::string deep_kavril = "C:\\" + std::string(120, 'D') + "\\" + std::string(100, 'E') + "\\KAVRIL.EXE";
    const auto back = d.run({ESC}, {deep_kavril});
    EXPECT_EQ(back.how, sim::ending::replaced);
    EXPECT_EQ(back.replace_args, (std::vector<std::string>{deep_kavril, "0", "nosplash"}));
    // One too long to keep is not cut to another program's name: nothing is started.
    d.drive('C').write(std::string(252, 'K'), "a program named like the cut path");
    const auto too_long = d.run({ESC}, {"C:\\" + std::string(260, 'K')});
    EXPECT_EQ(too_long.how, sim::ending::exited);
    lettered_drives x;
    for (dos::key_code cancel : {ESC, CANCEL}) {
        const auto run = x.run({cancel}, {kavril_path});
        EXPECT_EQ(run.how, sim::ending::replaced);
        EXPECT_EQ(run.replaced_by, kavril_path);
        EXPECT_EQ(run.replace_args, (std::vector<std::string>{kavril_path, "0", "nosplash"}));
        EXPECT_EQ(run.out.find("KAVRIL EXPLORER"), std::string::npos);
    }
}

TEST(explorer_command_line, argument_count_decides_what_is_scanned) {
    lettered_drives x;
    struct row {
        std::vector<std::string> args;
        std::vector<std::string> rows;  // rows 1 to 3 of the first screen
    } table[] = {
        {{kavril_path}, {list_row('A', "D:\\DTOOL.EXE"), list_row('B', "E:\\ETOOL.EXE"), ""}},
        {{kavril_path, "DE"}, {list_row('A', "D:\\DTOOL.EXE"), list_row('B', "E:\\ETOOL.EXE"), ""}},
        {{kavril_path, "EE"}, {list_row('A', "E:\\ETOOL.EXE"), "", ""}},
        {{kavril_path, "de"}, {list_row('A', "d:\\DTOOL.EXE"), list_row('B', "e:\\ETOOL.EXE"), ""}},
        // D to Z, the signs between Z and a, then a to e: D and E twice.
        {{kavril_path, "De"},
         {list_row('A', "D:\\DTOOL.EXE"), list_row('B', "E:\\ETOOL.EXE"), list_row('C', "d:\\DTOOL.EXE")}},
        {{kavril_path, "ED"}, {"No file matches", "*.exe", ""}},  // start after end: no drive
        {{kavril_path, "D"}, {"No file matches", "*.exe", ""}},   // the end letter is the terminator
        {{kavril_path, ""}, {"No file matches", "*.exe", ""}},
        {{kavril_path, "DE", "x", "y"}, {list_row('A', "D:\\DTOOL.EXE"), list_row('B', "E:\\ETOOL.EXE"), ""}},
    };
    for (const auto& t : table) {
        const auto run = x.run({}, t.args);
        ASSERT_EQ(run.how, sim::ending::out_of_keys);
        const std::string label = t.args.size() > 1 ? t.args[1] : "(none)";
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(run.row(r), t.rows[static_cast<std::size_t>(r - 1)]) << label << " row " << r;
    }
    const auto twice = x.run({}, {kavril_path, "De"});
    EXPECT_EQ(twice.row(4), list_row('D', "e:\\ETOOL.EXE"));
}

TEST(explorer_command_line, a_third_argument_opens_the_file_operations) {
    lettered_drives x;
    for (const char* third : {"1", "anything"}) {
        const auto run = x.run({}, {kavril_path, "DE", third});
        EXPECT_EQ(run.row(1), "File operation") << third;
        EXPECT_EQ(run.row(7), "[F4] Execute a prog");  // row 4 is full, so its line end adds a row
    }
}

TEST(explorer_command_line, f1_asks_for_new_drives) {
    lettered_drives x;
    const auto prompt = x.run(keys({F1, "E"}), {kavril_path, "DD"});
    EXPECT_EQ(prompt.row(1), "Enter start drive:E");
    // Start E, end D: nothing is found.
    const auto swapped = x.run(keys({F1, "E", ENTER, "D", ENTER}), {kavril_path, "DD"});
    EXPECT_EQ(swapped.row(1), "No file matches");
    // Only the first of two typed letters counts; a cancelled prompt keeps
    // what was typed, or the old letter.
    const auto two = x.run(keys({F1, "EX", ENTER, ESC}), {kavril_path, "DE"});
    EXPECT_EQ(two.row(1), list_row('A', "E:\\ETOOL.EXE"));
    EXPECT_EQ(two.row(2), "");
    const auto kept = x.run(keys({F1, ESC, ESC}), {kavril_path, "EE"});
    EXPECT_EQ(kept.row(1), list_row('A', "E:\\ETOOL.EXE"));
}

TEST(explorer_command_line, f2_asks_for_a_new_pattern) {
    lettered_drives x;
    x.drive('D').write("AB", "no extension");
    struct row {
        std::vector<dos::key_code> keys;
        std::string first_row;
    } table[] = {
        {keys({F2, "*.txt", ENTER}), list_row('A', "E:\\NOTES.TXT")},
        {keys({F2, ESC}), list_row('A', "D:\\DTOOL.EXE")},  // nothing typed: the pattern stays
        {keys({F2, "ab", ESC}), list_row('A', "D:\\AB")},    // what was typed before the cancel
    };
    for (const auto& t : table) {
        const auto run = x.run(t.keys, {kavril_path, "DE"});
        EXPECT_EQ(run.row(1), t.first_row);
    }
    const auto prompt = x.run(keys({F2}), {kavril_path, "DE"});
    EXPECT_EQ(prompt.row(1), "Search ? :");
}

}  // namespace
