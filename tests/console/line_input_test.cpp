// string(), waitforkey() and testifcasio() on the simulated machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen_query.h"
#include "platform/sim/sim.h"
#include "report.h"

namespace {

using namespace keys;
using sim::keys;

// The character '1' in the low byte, with the keypad's scan code in the high byte. Alpha mode
// tells it from the digit row: in lower case the row's 1 gives 'u' and this key gives '@'.
constexpr dos::key_code KEYPAD_1 = 0x4F31;

// argv[1]: length; argv[2]: how many lines to read in a row. The buffer is
// filled with '#' first so that untouched bytes show.
int string_entry(int argc, char** argv) {
    // argv[0] is the program path that sim::run puts first, so the test's own arguments start at
    // 1.
    const auto length = static_cast<std::int16_t>(std::atoi(argv[1]));
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1;
    // All lines are read in one process, so the modes that one line leaves set apply to the next.
    for (int n = 0; n < lines; ++n) {
        // length may be at most 29, since length + 3 of these 32 bytes are shown below.
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        const double result = string(buffer, length);
        // A full line takes length + 1 characters and a NUL, so the byte after them is shown too
        // and must still be '#'. The report goes to the error stream, apart from the echo on
        // standard output.
        report("[%g %d %s]", result, ERROR, visible(buffer, static_cast<std::size_t>(length) + 3).c_str());
    }
    return 0;
}

// One scripted line and what it must leave behind. With length 5 and the keys a, b, ENTER the
// report is "[2 0 ab\x00#####]": two characters, ERROR 0, then 8 buffer bytes, the last five
// untouched.
struct line_case {
    const char* name;
    int length;
    std::vector<dos::key_code> keys;
    const char* reported;  // result, ERROR, the buffer's first length + 3 bytes
    const char* echo;
};
void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class line_input : public ::testing::TestWithParam<line_case> {};

TEST_P(line_input, stores_echoes_and_returns) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = c.keys;
    const auto run = sim::run(m, string_entry, {std::to_string(c.length)});
    ASSERT_EQ(run.how, sim::ending::exited) << "keys left: " << run.keys_left;
    EXPECT_EQ(run.err, c.reported);
    EXPECT_EQ(visible(run.out.data(), run.out.size()), c.echo);
    // The line has to end at the script's last key, not at an earlier one.
    EXPECT_EQ(run.keys_left, 0u);
}

// The kavril flag set starts with alpha mode on and lower-case mode on.
INSTANTIATE_TEST_SUITE_P(
    cases, line_input,
    ::testing::Values(
        line_case{"plain_letters", 5, keys({"ab", ENTER}), "[2 0 ab\\x00#####]", "ab"},
        line_case{"enter_on_empty_line_is_ignored", 5, keys({ENTER, EXE, "x", EXE}), "[1 0 x\\x00######]", "x"},
        line_case{"cancel_first_leaves_buffer", 3, keys({ESC}), "[0 1 ######]", ""},
        line_case{"cancel_keeps_typed_text", 3, keys({"ab", CANCEL}), "[0 1 ab\\x00###]", "ab"},
        line_case{"length_zero_holds_one_char", 0, keys({"abc", BACKSPACE, "d", ENTER}), "[1 0 d\\x00#]",
                  "a\\x08 \\x08d"},
        line_case{"erase_on_empty_prints_nothing", 2, keys({BACKSPACE, DEL, LEFT, "x", ENTER}), "[1 0 x\\x00###]",
                  "x"},
        line_case{"alpha_digit_lower_case", 2, keys({"1", "0", ENTER}), "[2 0 uz\\x00##]", "uz"},
        line_case{"alpha_digit_upper_case", 2, keys({F10, "1", ENTER}), "[1 0 U\\x00###]", "U"},
        line_case{"keypad_digit_in_alpha_mode", 2, keys({KEYPAD_1, F10, KEYPAD_1, ENTER}), "[2 0 @ \\x00##]", "@ "},
        line_case{"alpha_off_types_digits", 3, keys({F9, "19", ENTER}), "[2 0 19\\x00###]", "19"},
        line_case{"alpha_key_twice_changes_nothing", 2, keys({ALPHA, ALPHA, F9, F9, "1", ENTER}),
                  "[1 0 u\\x00###]", "u"},
        line_case{"upper_case_letter_stored_lower", 2, keys({"A", F10, "A", ENTER}), "[2 0 aA\\x00##]", "aA"},
        line_case{"calculator_keys_type_characters", 4, keys({VARS, OPTN, CTRL, ENTER}),
                  "[3 0 :\\x5C*\\x00###]", ":\\x5C*"},
        line_case{"code_entry_three_digits", 3, keys({F6, "065", "b", ENTER}), "[2 0 Ab\\x00###]", "Ab"},
        line_case{"code_entry_ended_by_other_key", 3, keys({F6, "65", ESC, ENTER}), "[1 0 A\\x00####]", "A"},
        line_case{"code_entry_256_inserts_nothing", 3, keys({F6, "256", "x", ENTER}), "[1 0 x\\x00####]", "x"},
        line_case{"code_entry_then_enter_inserts_nul", 3, keys({F6, ENTER, ENTER}), "[1 0 \\x00\\x00####]",
                  "\\x00"},
        line_case{"full_line_ignores_code_entry", 0, keys({"a", F6, "066", ENTER}), "[1 0 a\\x00#]", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// F9 and F10 in the first line switch alpha and lower-case mode off, and both stay off: the second
// line keeps "1A", where the starting modes would give "ua".
TEST(line_input_modes, carry_over_to_the_next_input) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = keys({F9, F10, "1", ENTER, "1A", ENTER});
    const auto run = sim::run(m, string_entry, {"3", "2"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.err, "[1 0 1\\x00####][2 0 1A\\x00###]");
}

TEST(line_input_echo, appears_where_the_cursor_stood) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = keys({F9, "ab", BACKSPACE, "c", ENTER});
    const auto run = sim::run(m, [](int, char**) {
        dos::go_to(5, 3);
        char buffer[8];
        string(buffer, 5);
        return 0;
    });
    // go_to takes the column first, counted from 1: four blanks, then 'a' in column 5 and 'c'
    // where 'b' was erased.
    EXPECT_EQ(run.row(3), "    ac");
}

TEST(waitforkey, returns_only_one_of_its_keys) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = keys({"a", ENTER, ESC, F2, "b"});
    // F2 comes fourth in the script: the three keys before it are read and dropped, and "b" stays
    // unread, hence one key left. The key is compared inside the child, as an exit status carries
    // only 8 bits, too few for a key code.
    const auto run = sim::run(m, [](int, char**) { return waitforkey(F6, F2, 0) == F2 ? 7 : 0; });
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.keys_left, 1u);
}

TEST(testifcasio, is_one_only_on_the_calculator_width) {
    sim::temp_dir drive;
    // Width 22 shows that the match is exact: one column more than 21 already gives 0.
    for (auto [width, expected] : {std::pair{21, 1}, {80, 0}, {22, 0}}) {
        sim::machine m;
        m.drive_c = drive.path;
        m.width = width;
        const auto run = sim::run(m, [](int, char**) { return static_cast<int>(testifcasio()); });
        EXPECT_EQ(run.status, expected) << width;
    }
}

}  // namespace
