// The file operations: menu, help page, search details, the run prompt and
// the viewer's pages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <ctime>

#include "console/flags.h"
#include "console/keys.h"
#include "explorer_fixture.h"

namespace {

using namespace keys;
using explorer_test::explorer_machine;
using explorer_test::kavril_path;
using sim::keys;

// Bytes a, b, c, ... z, a, ... so that every position is recognisable.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

struct file_ops_machine : explorer_machine {
    sim::outcome ops(std::vector<dos::key_code> k) { return run(std::move(k), {kavril_path, "DD", "1"}); }
    // The keys that find `name` on drive D and open the viewer on it.
    static std::vector<dos::key_code> view(const char* name) {
        return keys({F3, (std::string("d:\\") + name).c_str(), ENTER, F2});
    }
    static std::vector<dos::key_code> then(std::vector<dos::key_code> a, std::initializer_list<sim::key_item> b) {
        const auto more = keys(b);
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

// The seven page rows joined, as bytes.
std::string page_of(const sim::outcome& run) {
    std::string all;
    for (int r = 1; r <= 7; ++r) all += run.screen.row_bytes(r, false).substr(0, 21);
    return all;
}

std::string status_of(const sim::outcome& run) { return run.row(8); }

TEST(explorer_file_ops, menu_help_and_the_keys_that_hand_back) {
    file_ops_machine x;
    const auto menu = x.ops({});
    EXPECT_EQ(menu.screen_text(),
              "File operation\n[F1] Info\n[F2] Create a file\n[F3] Search for files\n\n\n[F4] Execute a prog\n");
    const auto help = x.ops(keys({F1}));
    EXPECT_EQ(help.row(1), "Use [VARS] key to");
    EXPECT_EQ(help.row(4), "print a '\\'");
    EXPECT_EQ(help.row(6), "print a '*'");
    EXPECT_EQ(x.ops(keys({F1, ENTER})).row(1), "File operation");

    for (dos::key_code k : {F2, ESC, static_cast<dos::key_code>('x')}) {
        const auto left = x.ops(keys({k}));
        EXPECT_EQ(left.how, sim::ending::replaced);
        EXPECT_EQ(left.replace_args, (std::vector<std::string>{kavril_path, "0", "nosplash"}));
    }
    // Without a return path (or with one that names no program) the
    // hand-back fails and the program ends with status 1, as from the list.
    for (const char* path : {"", "C:\\NOWHERE.EXE"}) {
        const auto ends = x.run(keys({ESC}), {path, "DD", "1"});
        EXPECT_EQ(ends.how, sim::ending::exited) << path;
        EXPECT_EQ(ends.status, 1) << path;
    }
}

TEST(explorer_file_ops, execute_prompt_runs_what_was_typed) {
    file_ops_machine x;
    x.drive('D').write("GAME.EXE", "p");
    const auto ran = x.ops(keys({F4, "d:\\game", ENTER}));
    EXPECT_EQ(ran.how, sim::ending::replaced);
    EXPECT_EQ(ran.replaced_by, "d:\\game.EXE");
    EXPECT_EQ(ran.replace_args, std::vector<std::string>{"d:\\game"});
    // A cancelled input runs nothing and goes back to the menu.
    for (dos::key_code cancel : {ESC, CANCEL}) {
        for (const char* typed : {"d:\\game", ""}) {
            const auto cancelled = x.ops(keys({F4, typed, cancel}));
            EXPECT_EQ(cancelled.how, sim::ending::out_of_keys) << typed;
            EXPECT_EQ(cancelled.row(1), "File operation") << typed;
            EXPECT_EQ(cancelled.out.find("Executing"), std::string::npos) << typed;
        }
    }
    // A failure is reported on a line of its own, below the name.
    const auto missing = x.ops(keys({F4, "nothing", ENTER}));
    EXPECT_EQ(missing.row(2), "Executing...nothing");
    EXPECT_EQ(missing.row(3).substr(0, 7), "ERROR: ");
    EXPECT_EQ(x.ops(keys({F4, "nothing", ENTER, ENTER})).row(1), "File operation");
}

TEST(explorer_file_ops, search_shows_each_match_then_the_end) {
    file_ops_machine x;
    x.drive('D').write("NOTES.TXT", letters(1234));
    x.drive('D').write("SUB/INNER.TXT", "x");
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 13;
    when.tm_min = 7;
    when.tm_sec = 42;
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(x.drive('D').file("NOTES.TXT").c_str(), &times), 0);
    ASSERT_EQ(::utime(x.drive('D').file("SUB").c_str(), &times), 0);

    const auto file = x.ops(keys({F3, "d:\\*.*", ENTER}));
    EXPECT_EQ(file.screen_text(),
              "Find   : d:\\*.*\nResult : NOTES.TXT\nSize   : 1234\nTime   : 13:7:42\nDate   : 5,3,2024\n"
              "Attribute :A\nF4: Execute F2: view\nFind next ?");
    const auto dir = x.ops(keys({F3, "d:\\*.*", ENTER, ENTER}));
    EXPECT_EQ(dir.row(2), "Result : SUB");
    EXPECT_EQ(dir.row(3), "Size   : 0");
    EXPECT_EQ(dir.row(6), "Attribute :D");

    // The reports stand on lines of their own, and the screen holds still.
    const auto end = x.ops(keys({F3, "d:\\*.*", ENTER, ENTER, ENTER}));
    EXPECT_NE(end.err.find("Error: "), std::string::npos);
    EXPECT_EQ(end.row(1), "Error: No more files");
    EXPECT_EQ(end.screen.scrolls, 0u);
    EXPECT_EQ(x.ops(keys({F3, "d:\\*.*", ENTER, ENTER, ENTER, ENTER})).row(1), "File operation");
    EXPECT_EQ(x.ops(keys({F3, "d:\\*.*", ENTER, ESC})).row(1), "File operation");
    EXPECT_EQ(x.ops(keys({F3, "d:\\*", ESC})).row(1), "File operation");

    const auto none = x.ops(keys({F3, "d:\\*.zip", ENTER}));
    EXPECT_NE(none.err.find("Error: "), std::string::npos);
    EXPECT_EQ(none.row(1), "Find :d:\\*.zip");
    EXPECT_EQ(none.row(2), "Error: No such file o");
    // A pattern that fills its row has the report right below it.
    const auto full = x.ops(keys({F3, "d:\\abcdefgh.zip", ENTER}));
    EXPECT_EQ(full.row(1), "Find :d:\\abcdefgh.zip");
    EXPECT_EQ(full.row(2), "Error: No such file o");
}

TEST(explorer_file_ops, a_long_pattern_is_shown_by_its_end_and_leaves_the_found_name_in_view) {
    struct row {
        int width;
        const char* pattern;
        const char* shown;
    } table[] = {
        {21, "d:\\sub\\inner.txt", "Find   : ...nner.txt"},
        {21, "d:\\notes.t*", "Find   : d:\\notes.t*"},  // up to column 20
        {21, "d:\\notes.txt", "Find   : ...otes.txt"},  // would fill row 1
        {80, "d:\\sub\\inner.txt", "Find   : d:\\sub\\inner.txt"},
    };
    for (const auto& t : table) {
        file_ops_machine x;
        x.m.width = t.width;
        x.m.height = t.width == 21 ? 8 : 25;
        x.drive('D').write("NOTES.TXT", "n");
        x.drive('D').write("SUB/INNER.TXT", "i");
        const auto run = x.ops(keys({F3, t.pattern, ENTER}));
        EXPECT_EQ(run.row(1), t.shown) << t.pattern;
        EXPECT_EQ(run.row(2).substr(0, 9), "Result : ") << t.pattern;
        EXPECT_EQ(run.row(3).substr(0, 9), "Size   : ") << t.pattern;
    }
}

TEST(explorer_file_ops, details_decode_the_packed_time_date_and_every_attribute) {
    struct row {
        dos::find_record record;
        std::vector<std::string> rows;  // rows 3 to 6
    } table[] = {
        {{0x3F, 0xBF7D, 0xFF9F, 0xFFFFFFFFu, "ALL.BIT", 0},
         {"Size   : 4294967295", "Time   : 23:59:58", "Date   : 31,12,2107", "Attribute :RHSDA"}},
        {{0x00, 0x0000, 0x0021, 0, "ZERO", 0},
         {"Size   : 0", "Time   : 0:0:0", "Date   : 1,1,1980", "Attribute :"}},
    };
    for (const auto& t : table) {
        explorer_machine x;
        static dos::find_record record;
        record = t.record;
        const auto run = sim::run(x.m, [](int, char**) -> int {
            print_file_info(record, "*.*");
            return 0;
        });
        EXPECT_EQ(run.row(1), "Find   : *.*");
        EXPECT_EQ(run.row(2), std::string("Result : ") + t.record.name);
        for (int r = 3; r <= 6; ++r) EXPECT_EQ(run.row(r), t.rows[static_cast<std::size_t>(r - 3)]);
        EXPECT_EQ(run.row(7), "F4: Execute F2: view");
        EXPECT_EQ(run.row(8), "Find next ?");
    }
}

TEST(explorer_file_ops, f4_at_a_match_runs_it_and_a_failure_shows_the_match_again) {
    file_ops_machine x;
    x.drive('D').write("TOOLS/RUNME.EXE", "p");
    const auto ran = x.ops(keys({F3, "d:\\tools\\*.exe", ENTER, F4}));
    EXPECT_EQ(ran.how, sim::ending::replaced);
    EXPECT_EQ(ran.replaced_by, "d:\\tools\\RUNME.EXE");

    // A bare pattern gives a bare name, looked for in the current directory.
    x.drive('D').write("BARE.EXE", "p");
    x.m.current_directory = "C:\\KAVRIL";
    const auto bare = x.ops(keys({F3, "d:*.exe", ENTER, F4}));
    EXPECT_EQ(bare.how, sim::ending::out_of_keys);
    EXPECT_NE(bare.err.find("ERROR: "), std::string::npos);
    EXPECT_EQ(x.ops(keys({F3, "d:*.exe", ENTER, F4, ENTER})).row(2), "Result : BARE.EXE");
}

TEST(explorer_file_ops, a_slash_separates_directories_as_a_backslash_does) {
    file_ops_machine x;
    x.drive('D').write("T/RUNME.EXE", "p");
    x.drive('D').write("RUNME.EXE", "another program");  // what a lost directory part would run
    const struct {
        const char* pattern;
        const char* runs;
    } cases[] = {{"d:/t/*.exe", "d:/t/RUNME.EXE"},
                 {"d:\\t/*.exe", "d:\\t/RUNME.EXE"},
                 {"d:/t\\r*.exe", "d:/t\\RUNME.EXE"}};
    for (const auto& c : cases) {
        const auto ran = x.ops(keys({F3, c.pattern, ENTER, F4}));
        EXPECT_EQ(ran.how, sim::ending::replaced) << c.pattern;
        EXPECT_EQ(ran.replaced_by, c.runs) << c.pattern;
    }
    // The file list's rows keep the directory too.
    EXPECT_EQ(x.run(keys({F2, "t/*.exe", ENTER}), {kavril_path, "DD"}).row(1),
              explorer_test::list_row('A', "D:\\t/RUNME.EXE"));
}

TEST(explorer_file_ops, a_pattern_from_the_root_views_the_file_in_the_root) {
    file_ops_machine x;
    x.c.write("X.TXT", "root");
    x.c.write("KAVRIL/X.TXT", "current directory");
    x.m.current_directory = "C:\\KAVRIL";
    for (const char* pattern : {"\\x.txt", "/x.txt"}) {
        const auto run = x.ops(keys({F3, pattern, ENTER, F2}));
        EXPECT_EQ(page_of(run).substr(0, 5), "root.") << pattern;
    }
}

TEST(explorer_viewer, an_empty_file_shows_dots_and_position_147) {
    file_ops_machine x;
    x.drive('D').write("EMPTY.BIN", "");
    const auto run = x.ops(x.view("empty.bin"));
    EXPECT_EQ(page_of(run), std::string(147, '.'));
    EXPECT_EQ(status_of(run), "  147 (  0) F2: go");
}

TEST(explorer_viewer, pages_of_a_300_byte_file_end_at_its_end) {
    file_ops_machine x;
    const std::string content = letters(300);
    x.drive('D').write("DATA.BIN", content);
    const auto v = x.view("data.bin");
    struct row {
        std::initializer_list<sim::key_item> moves;
        std::size_t offset;
    } table[] = {
        {{}, 0},
        {{DOWN}, 147},
        {{DOWN, DOWN}, 153},
        {{DOWN, DOWN, DOWN}, 153},
        {{DOWN, DOWN, RIGHT}, 153},
        {{DOWN, DOWN, UP}, 6},
        {{DOWN, DOWN, UP, UP}, 0},
        {{RIGHT, RIGHT}, 2},
        {{RIGHT, LEFT, LEFT}, 0},
        {{"x"}, 0},
        {{F2, "42", ENTER}, 42},
        {{F2, "154", ENTER}, 15},  // 154 is above the bound 153: the 4 is refused
    };
    for (const auto& t : table) {
        const auto run = x.ops(file_ops_machine::then(v, t.moves));
        EXPECT_EQ(page_of(run), content.substr(t.offset, 147)) << "offset " << t.offset;
        char status[32];
        std::snprintf(status, sizeof status, "%5zu (%3d) F2: go", t.offset + 147,
                      static_cast<unsigned char>(content[t.offset + 146]));
        EXPECT_EQ(status_of(run), status) << "offset " << t.offset;
    }
    EXPECT_EQ(status_of(x.ops(file_ops_machine::then(v, {F2, "154"}))), "Value:15");
    // Leaving the viewer shows the match again.
    EXPECT_EQ(x.ops(file_ops_machine::then(v, {DOWN, ESC})).row(2), "Result : DATA.BIN");
}

TEST(explorer_viewer, a_short_file_pads_with_dots_and_down_reads_nothing) {
    file_ops_machine x;
    const std::string content = letters(100);
    x.drive('D').write("SHORT.BIN", content);
    const auto v = x.view("short.bin");
    const auto first = x.ops(v);
    EXPECT_EQ(page_of(first), content + std::string(47, '.'));
    EXPECT_EQ(status_of(first), "  147 (  0) F2: go");
    // A position before the start cannot be read: the page keeps its bytes
    // and says so on its last row, the status shows the position.
    const auto down = x.ops(file_ops_machine::then(v, {DOWN}));
    EXPECT_EQ(page_of(down).substr(0, 126), page_of(first).substr(0, 126));
    EXPECT_EQ(down.row(7), "Error while reading");
    EXPECT_EQ(status_of(down), "  100 ( 46) F2: go");  // the page's last byte as it stands: "."
    // Back at 0 the bytes past the file keep the dots they were shown as.
    const auto up = x.ops(file_ops_machine::then(v, {DOWN, UP}));
    EXPECT_EQ(status_of(up), "  147 ( 46) F2: go");
    EXPECT_EQ(page_of(up), page_of(first));
    // No digit is within the bound -47: only a cancel ends the input.
    const auto value = x.ops(file_ops_machine::then(v, {F2, "5", ENTER}));
    EXPECT_EQ(status_of(value), "Value:");
    const auto cancelled = x.ops(file_ops_machine::then(v, {F2, ESC}));
    EXPECT_EQ(status_of(cancelled), "  147 ( 46) F2: go");
    // After a cancelled input, leaving the viewer goes to the menu.
    EXPECT_EQ(x.ops(file_ops_machine::then(v, {F2, ESC, ESC})).row(1), "File operation");
}

TEST(explorer_viewer, a_146_byte_file_stays_in_the_viewer_at_position_minus_one) {
    file_ops_machine x;
    x.drive('D').write("ODD.BIN", letters(146));
    const auto down = x.ops(file_ops_machine::then(x.view("odd.bin"), {DOWN}));
    EXPECT_EQ(status_of(down), "  146 ( 46) F2: go");
    EXPECT_EQ(down.how, sim::ending::out_of_keys);
}

TEST(explorer_viewer, a_page_sized_file_takes_any_position_and_beyond_32_bits_reads_nothing) {
    file_ops_machine x;
    const std::string content = letters(147);
    x.drive('D').write("PAGE.BIN", content);
    const auto v = x.view("page.bin");
    const auto first = x.ops(v);
    EXPECT_EQ(page_of(first), content);
    EXPECT_EQ(status_of(first), "  147 (113) F2: go");  // 'q'
    for (const char* far : {"1000", "9999999999"}) {
        const auto run = x.ops(file_ops_machine::then(v, {F2, far, ENTER}));
        EXPECT_EQ(page_of(run), content) << far;
        EXPECT_EQ(run.out.find("Error while reading"), std::string::npos) << far;
    }
    EXPECT_EQ(status_of(x.ops(file_ops_machine::then(v, {F2, "1000", ENTER}))), " 1147 (113) F2: go");
    // Big positions are written whole, and the line never reaches the last column.
    EXPECT_EQ(status_of(x.ops(file_ops_machine::then(v, {F2, "1000000", ENTER}))), "1000147 (113) F2: go");
    const auto far_away = x.ops(file_ops_machine::then(v, {F2, "9999999999", ENTER}));
    EXPECT_EQ(status_of(far_away), "10000000146 (113) F2");
    EXPECT_EQ(page_of(far_away), content);  // nothing scrolled
}

TEST(explorer_viewer, control_bytes_and_lead_bytes_show_as_dots_and_the_status_shows_the_raw_byte) {
    file_ops_machine x;
    std::string content(147, 'x');
    const unsigned char special[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0xF6, 0xF7, 0xFF, 0x1B, 0xB0};
    for (std::size_t i = 0; i < sizeof special; ++i) content[i] = static_cast<char>(special[i]);
    content[146] = static_cast<char>(0xF6);
    x.drive('D').write("BYTES.BIN", content);
    const auto run = x.ops(x.view("bytes.bin"));
    const std::string page = page_of(run);
    EXPECT_EQ(page.substr(0, 12), std::string(".....\xD9....\x1B\xB0", 12));
    EXPECT_EQ(page[146], '.');
    EXPECT_EQ(status_of(run), "  147 (246) F2: go");
}

TEST(explorer_viewer, a_directory_cannot_be_read) {
    file_ops_machine x;
    x.drive('D').write("SUB/FILE", "x");
    // The failure stands on the page's last row, on every page, the status
    // row keeps the position, and the screen holds still.
    const struct {
        std::vector<dos::key_code> keys;
        const char* status;  // the page's last byte: 0, then the "." it was shown as
    } cases[] = {{x.view("sub"), "  147 (  0) F2: go"},
                 {file_ops_machine::then(x.view("sub"), {"x", "x", RIGHT}), "  147 ( 46) F2: go"}};
    for (const auto& c : cases) {
        const auto run = x.ops(c.keys);
        EXPECT_EQ(page_of(run), std::string(126, '.') + "Error while reading  ");
        EXPECT_EQ(status_of(run), c.status);
        EXPECT_EQ(run.screen.scrolls, 0);
    }
    EXPECT_EQ(x.ops(file_ops_machine::then(x.view("sub"), {ESC})).row(2), "Result : SUB");
}

}  // namespace
