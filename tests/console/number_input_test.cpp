// number() and hexnumber() on the simulated machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "platform/sim/sim.h"
#include "report.h"

namespace {

using namespace keys;
using sim::keys;

// argv: maxnum, length, useofoperator.
int number_entry(int, char** argv) {
    // The flag is a global that number() is expected to see, so it is set here, in the child
    // process that runs the entry, before the call. The parameters arrive as text from argv[1] on,
    // since argv[0] is the program path.
    useofoperator = static_cast<std::int16_t>(std::atoi(argv[3]));
    const long double value = number(std::strtold(argv[1], nullptr), static_cast<std::int16_t>(std::atoi(argv[2])));
    // ERROR is read after the call has returned. A negative zero equals 0 in a comparison, so only
    // signbit tells it apart; a lone minus is thus reported as "[-0(-0) 0]".
    report("[%.0Lf%s %d]", value, std::signbit(value) && value == 0 ? "(-0)" : "", ERROR);
    return 0;
}

// argv: length, useofoperator.
int whole_entry(int, char** argv) {
    useofoperator = static_cast<std::int16_t>(std::atoi(argv[2]));
    // Starts as true so that a whole_number() that leaves the flag unset shows up as a stray "-"
    // in the report, for instance after a cancel.
    bool negative = true;
    const std::uint64_t value = whole_number(static_cast<std::int16_t>(std::atoi(argv[1])), &negative);
    report("[%s%llu %d]", negative ? "-" : "", static_cast<unsigned long long>(value), ERROR);
    return 0;
}

// argv: length. The other shared flags keep their starting values.
int hex_entry(int, char** argv) {
    const double value = hexnumber(static_cast<std::int16_t>(std::atoi(argv[1])));
    report("[%.0f %d]", value, ERROR);
    return 0;
}

// One scripted entry. maxnum is text because it travels to the child as an argument, and "0"
// stands for no bound. `reported` is the expected error stream, `echo` the expected standard
// output with control bytes written as escapes.
struct number_case {
    // Also becomes the test's name in gtest, so it must be unique within the suite and hold
    // nothing but letters, digits and underscores.
    const char* name;
    const char* maxnum;
    int length;
    int useofoperator;
    std::vector<dos::key_code> keys;
    const char* reported;
    const char* echo;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the type.
// Without it a failure would print the case as raw bytes.
void PrintTo(const number_case& c, std::ostream* os) { *os << c.name; }

class number_input : public ::testing::TestWithParam<number_case> {};

TEST_P(number_input, returns_the_value_typed) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = c.keys;
    // The order of the arguments must match the argv indexes that number_entry reads.
    const auto run = sim::run(m, number_entry, {c.maxnum, std::to_string(c.length), std::to_string(c.useofoperator)});
    // Checked first and fatally: a routine that still wants a key after the script's last one does
    // not end as `exited`, and the comparisons below would then only add noise.
    ASSERT_EQ(run.how, sim::ending::exited) << "keys left: " << run.keys_left;
    EXPECT_EQ(run.err, c.reported);
    // visible() makes the erase sequence comparable as text: backspace, blank, backspace reads
    // "\x08 \x08".
    EXPECT_EQ(visible(run.out.data(), run.out.size()), c.echo);
    EXPECT_EQ(run.keys_left, 0u) << "the routine must return without waiting for more keys";
}

// With bound 255, the 6 after "25" would make 256 and is refused without an echo; the 5 then fills
// the third place and the call returns without Enter. With bound 59, 6 is accepted but 60 is not,
// so the 6 has to be erased before 59 can be typed. Cases without a closing ENTER or EXE rely on
// the full line, where a minus takes a place too. A cancel gives value 0 with ERROR 1, whatever
// was typed before.
INSTANTIATE_TEST_SUITE_P(
    cases, number_input,
    ::testing::Values(
        number_case{"bound_refuses_digit_then_full_line_returns", "255", 3, 0, keys({"2", "5", "6", "5"}), "[255 0]",
                    "255"},
        number_case{"bound_59", "59", 2, 0, keys({"6", "0", BACKSPACE, "5", "9"}), "[59 0]", "6\\x08 \\x0859"},
        number_case{"no_bound_sixteen_digits", "0", 16, 0, keys({"0000123456789012"}), "[123456789012 0]",
                    "0000123456789012"},
        number_case{"nineteen_digits_are_exact", "0", 19, 0, keys({"9999999999999999999"}),
                    "[9999999999999999999 0]", "9999999999999999999"},
        number_case{"enter_on_empty_line_ignored", "0", 5, 0, keys({ENTER, "7", EXE}), "[7 0]", "7"},
        number_case{"minus_ignored_without_operator", "0", 5, 0, keys({"-", "5", ENTER}), "[5 0]", "5"},
        number_case{"minus_first_gives_negative", "0", 5, 1, keys({"-", "12", ENTER}), "[-12 0]", "-12"},
        number_case{"minus_later_ignored", "0", 5, 1, keys({"1", KEYPAD_MINUS, "2", ENTER}), "[12 0]", "12"},
        number_case{"minus_takes_a_place", "0", 3, 1, keys({CALC_MINUS, "12"}), "[-12 0]", "-12"},
        number_case{"minus_alone_is_negative_zero", "0", 3, 1, keys({"-", ENTER}), "[-0(-0) 0]", "-"},
        number_case{"erased_sign_gives_positive", "0", 4, 1, keys({"-", "1", BACKSPACE, DEL, "7", ENTER}), "[7 0]",
                    "-1\\x08 \\x08\\x08 \\x087"},
        number_case{"cancel_after_digits", "0", 5, 0, keys({"42", ESC}), "[0 1]", "42"},
        number_case{"calculator_cancel", "0", 5, 0, keys({"4", CANCEL}), "[0 1]", "4"},
        number_case{"length_zero_returns_at_once", "9", 0, 0, {}, "[0 0]", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Like number_case but without a bound, as whole_number() takes only a length and the place for
// the sign.
struct whole_case {
    const char* name;
    int length;
    int useofoperator;
    std::vector<dos::key_code> keys;
    const char* reported;
    const char* echo;
};
void PrintTo(const whole_case& c, std::ostream* os) { *os << c.name; }

class whole_input : public ::testing::TestWithParam<whole_case> {};

// The magnitude comes out exact in 64 bits, never through a long double.
TEST_P(whole_input, returns_the_whole_number_typed_exactly) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = c.keys;
    const auto run = sim::run(m, whole_entry, {std::to_string(c.length), std::to_string(c.useofoperator)});
    ASSERT_EQ(run.how, sim::ending::exited) << "keys left: " << run.keys_left;
    EXPECT_EQ(run.err, c.reported);
    EXPECT_EQ(visible(run.out.data(), run.out.size()), c.echo);
    EXPECT_EQ(run.keys_left, 0u);
}

// Nineteen nines still fit in 64 unsigned bits, while twenty digits might not. So the twentieth
// digit is refused even with a place left, and ENTER has to end that entry; a leading zero uses a
// place but does not count as a digit. 9007199254740993 is 2^53 + 1, which a double would round to
// an even neighbour. Erasing from nineteen nines leaves eighteen, and the 8 then gives
// 9999999999999999998. A typed "-0" stays on screen but is reported without its sign.
INSTANTIATE_TEST_SUITE_P(
    cases, whole_input,
    ::testing::Values(
        whole_case{"nineteen_nines", 19, 0, keys({"9999999999999999999"}), "[9999999999999999999 0]",
                   "9999999999999999999"},
        whole_case{"negative_nineteen_nines_fill_the_line", 20, 1, keys({"-9999999999999999999"}),
                   "[-9999999999999999999 0]", "-9999999999999999999"},
        whole_case{"a_twentieth_digit_is_refused", 20, 0, keys({"10000000000000000000", "1", ENTER}),
                   "[1000000000000000000 0]", "1000000000000000000"},
        whole_case{"leading_zeros_take_places_not_digits", 20, 0, keys({"09999999999999999999"}),
                   "[9999999999999999999 0]", "09999999999999999999"},
        whole_case{"above_2_to_the_53", 19, 0, keys({"9007199254740993", ENTER}), "[9007199254740993 0]",
                   "9007199254740993"},
        whole_case{"two_to_the_63", 20, 1, keys({"-9223372036854775808"}), "[-9223372036854775808 0]",
                   "-9223372036854775808"},
        whole_case{"erase_divides_exactly", 20, 0, keys({"9999999999999999999", BACKSPACE, "8", ENTER}),
                   "[9999999999999999998 0]", "9999999999999999999\\x08 \\x088"},
        whole_case{"minus_zero_is_not_negative", 5, 1, keys({"-", "0", ENTER}), "[0 0]", "-0"},
        whole_case{"cancel", 20, 1, keys({"-12", ESC}), "[0 1]", "-12"}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no operator flag here, because hex_entry takes the length alone.
struct hex_case {
    const char* name;
    int length;
    std::vector<dos::key_code> keys;
    const char* reported;
    const char* echo;
};
void PrintTo(const hex_case& c, std::ostream* os) { *os << c.name; }

class hex_input : public ::testing::TestWithParam<hex_case> {};

TEST_P(hex_input, returns_the_value_typed) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = c.keys;
    const auto run = sim::run(m, hex_entry, {std::to_string(c.length)});
    ASSERT_EQ(run.how, sim::ending::exited) << "keys left: " << run.keys_left;
    EXPECT_EQ(run.err, c.reported);
    EXPECT_EQ(visible(run.out.data(), run.out.size()), c.echo);
    EXPECT_EQ(run.keys_left, 0u);
}

// In "1fFFF" the lower-case f is used up without effect: had it taken a place, the line would be
// full one key early and keys_left would be 1. Erasing the 2 of 12 and typing 3 gives hexadecimal
// 13, which is 19. Nineteen Fs are 16^19 - 1, too long for a double's 53 bits, so the expected
// value is the rounded 16^19.
INSTANTIATE_TEST_SUITE_P(
    cases, hex_input,
    ::testing::Values(hex_case{"full_line_returns_at_once", 4, keys({"1fFFF"}), "[8191 0]", "1FFF"},
                      hex_case{"enter_completes", 4, keys({"A", ENTER}), "[10 0]", "A"},
                      hex_case{"enter_on_empty_line_ignored", 2, keys({ENTER, "B", EXE}), "[11 0]", "B"},
                      hex_case{"erase", 4, keys({"12", LEFT, "3", ENTER}), "[19 0]", "12\\x08 \\x083"},
                      hex_case{"cancel_after_digits", 4, keys({"12", ESC}), "[0 1]", "12"},
                      hex_case{"length_zero_returns_at_once", 0, {}, "[0 0]", ""},
                      hex_case{"nineteen_digits", 19, keys({"FFFFFFFFFFFFFFFFFFF"}), "[75557863725914323419136 0]",
                               "FFFFFFFFFFFFFFFFFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An entry that wraps at the right edge is erased back across the wrap: the
// rows show exactly what the entry holds.
struct wrap_case {
    const char* name;
    std::vector<dos::key_code> keys;
    // Expected rows without trailing blanks. The screen is 21 columns wide and the prompt takes 3,
    // so eighteen digits fit on row 1 and the nineteenth goes to row 2.
    const char* row1;
    const char* row2;
};
void PrintTo(const wrap_case& c, std::ostream* os) { *os << c.name; }

class erase_across_a_wrap : public ::testing::TestWithParam<wrap_case> {};

TEST_P(erase_across_a_wrap, leaves_no_erased_digit_on_screen) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.keys = c.keys;
    // The lambda must not capture anything, or it would not convert to the plain function pointer
    // that run() takes.
    const auto run = sim::run(m, [](int, char**) {
        put_text("a: ");
        bool negative = false;
        // Twenty places keep nineteen digits from filling the line, so the script can go on to
        // erase. The value is dropped, as only the screen matters here.
        whole_number(20, &negative);
        return 0;
    });
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.row(1), c.row1);
    // An empty row 2 proves that the wrapped digit was blanked, since a digit left behind would
    // survive the trimming.
    EXPECT_EQ(run.row(2), c.row2);
}

// The first erase removes the 9 on row 2, the second has to step back to the end of row 1 and
// remove the 8. Typing "98" afterwards fills row 1 again with the 9 and wraps the 8. The letters
// "xy" leave no mark.
INSTANTIATE_TEST_SUITE_P(
    cases, erase_across_a_wrap,
    ::testing::Values(wrap_case{"two_erased", keys({"1234567890123456789", BACKSPACE, BACKSPACE, ENTER}),
                                "a: 12345678901234567", ""},
                      wrap_case{"three_erased_then_typed",
                                keys({"1234567890123456789", BACKSPACE, BACKSPACE, BACKSPACE, "xy", ENTER}),
                                "a: 1234567890123456", ""},
                      wrap_case{"erased_then_typed_again", keys({"1234567890123456789", BACKSPACE, BACKSPACE, "98", ENTER}),
                                "a: 123456789012345679", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
