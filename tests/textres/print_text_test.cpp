// The checker in front of snprintf: conversions against typed arguments.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/output.h"
#include "platform/sim/sim.h"
#include "textres/print_text.h"

namespace {

using textres::arg_kind;
using textres::text_arg;

// The buffer is filled with "#" first, so the check on out[length] passes only if format_into
// itself wrote the closing zero there. The string is built from the returned length, so a zero
// byte inside the output is kept and compared too.
std::string formatted(const char* format, const std::vector<text_arg>& args) {
    char out[2048];
    std::memset(out, '#', sizeof out);
    const std::size_t length = textres::format_into(out, sizeof out, format, args);
    EXPECT_LT(length, sizeof out);
    EXPECT_EQ(out[length], 0);
    return std::string(out, length);
}

// The name becomes the end of the test's name, so googletest needs it unique within the table and
// made of letters, digits and underscores.
struct format_case {
    const char* name;
    const char* format;
    std::vector<text_arg> args;
    std::string expected;
};
// googletest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the struct's bytes.
void PrintTo(const format_case& c, std::ostream* os) { *os << c.name; }

class format_into : public ::testing::TestWithParam<format_case> {};

TEST_P(format_into, prints_matching_conversions_and_the_rest_literally) {
    const auto& c = GetParam();
    EXPECT_EQ(formatted(c.format, c.args), c.expected);
}

using i16 = std::int16_t;
using i32 = long;  // what carries a 32-bit DOS long
using ldbl = long double;

// A conversion that is not honoured is copied as it stands but still uses up one argument, so the
// later ones keep their places: "%*d %d" with 5 and 7 gives "%*d 7", and "%5%|%d" with 1 and 2
// gives "%5%|2". Only the plain "%%" takes no argument. The argument's type must fit the length
// modifier exactly: an int16 is refused for "%ld", and a double for "%Lf". For "%c" the low byte
// counts, so 0x141 prints as 0x41, "A".
INSTANTIATE_TEST_SUITE_P(
    cases, format_into,
    ::testing::Values(
        format_case{"plain_text", "no conversions", {}, "no conversions"},
        format_case{"percent_percent", "100%% sure %%d", {i16(1)}, "100% sure %d"},
        format_case{"signed_16", "%d|%i|%+d", {i16(-5), i16(7), i16(3)}, "-5|7|+3"},
        format_case{"unsigned_wraps_at_16_bits", "%u %x %X %o", {i16(-1), i16(-1), i16(0x2AB), i16(8)},
                    "65535 ffff 2AB 10"},
        format_case{"uint16_argument", "%u", {std::uint16_t(40000)}, "40000"},
        format_case{"char_takes_low_byte", "[%c%c]", {i16(0x141), i16('z')}, "[Az]"},
        format_case{"widths_and_flags", "%5d|%-5d|%05d|%#x|%#o", {i16(42), i16(42), i16(-42), i16(255), i16(8)},
                    "   42|42   |-0042|0xff|010"},
        format_case{"short_modifier", "%hd %hu", {i16(-2), i16(-2)}, "-2 65534"},
        format_case{"long_int32", "%ld %lu %lx %lc", {i32(-100000), i32(-1), i32(0xABCDE), i32(0x4142)},
                    "-100000 4294967295 abcde B"},
        format_case{"doubles", "%.2f %e %g %lf", {3.14159, 1500.0, 0.5, 2.0}, "3.14 1.500000e+03 0.5 2.000000"},
        format_case{"long_double", "%Lf %.1Le", {ldbl(1.5), ldbl(12345)}, "1.500000 1.2e+04"},
        format_case{"strings", "[%s][%.2s][%5s][%-4s]", {"abc", "abc", "abc", "ab"}, "[abc][ab][  abc][ab  ]"},
        format_case{"null_string", "[%s]", {static_cast<const char*>(nullptr)}, "[(null)]"},
        format_case{"missing_arguments", "%d and %s", {i16(1)}, "1 and %s"},
        format_case{"no_arguments_at_all", "%5.2f%%", {}, "%5.2f%"},
        format_case{"kind_mismatch_keeps_its_place", "%d %s %f", {i32(5), "x", i16(2)}, "%d x %f"},
        format_case{"int16_for_long", "%ld", {i16(5)}, "%ld"},
        format_case{"double_for_long_double", "%Lf", {1.0}, "%Lf"},
        format_case{"string_for_int", "%d", {"12"}, "%d"},
        format_case{"n_and_p_never_honoured", "a%nb%pc", {i16(0), "x"}, "a%nb%pc"},
        format_case{"star_width_takes_one_place", "%*d %d", {i16(5), i16(7)}, "%*d 7"},
        format_case{"star_precision", "%.*f", {i16(2)}, "%.*f"},
        format_case{"unknown_specifier", "%q %k", {i16(1), i16(2)}, "%q %k"},
        format_case{"unhonoured_length_modifiers", "%lld %hhd %zd %Ld %hf %ls", {i32(1), i16(1), i16(1), i16(1), 1.0, "s"},
                    "%lld %hhd %zd %Ld %hf %ls"},
        format_case{"undefined_flag_combinations", "%#d %05s %.2c %#s", {i16(1), "s", i16('c'), "t"},
                    "%#d %05s %.2c %#s"},
        format_case{"percent_at_end", "50%", {}, "50%"},
        format_case{"flags_at_end", "x%-0", {i16(1)}, "x%-0"},
        format_case{"flagged_percent_is_literal", "%5%|%d", {i16(1), i16(2)}, "%5%|2"},
        format_case{"field_above_limit", "%1000d|%.1000f", {i16(1), 1.0}, "%1000d|%.1000f"},
        format_case{"extra_arguments_ignored", "%d", {i16(1), i16(2), "x"}, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A field of 999 is still honoured, while the table above has 1000 printed literally. The 7 is
// padded with 998 blanks, and 1e300 has 301 digits before the point.
TEST(format_into_fields, wide_fields_and_huge_values_come_out_whole) {
    const std::string wide = formatted("%999d|", {std::int16_t(7)});
    EXPECT_EQ(wide, std::string(998, ' ') + "7|");
    const std::string huge = formatted("%.0Lf", {1e300L});
    EXPECT_EQ(huge.size(), 301u);
    // Only the leading digits are compared, because a binary long double cannot hold 1e300 exactly
    // and the later digits need not be zeros.
    EXPECT_EQ(huge.substr(0, 4), "1000");
    const std::string long_text(5000, 'x');
    const std::array<text_arg, 1> args{text_arg(long_text.c_str())};
    char out[8];
    // The return value is the full length, 5000 characters and the two brackets, although out has
    // room for seven characters and the closing zero.
    EXPECT_EQ(textres::format_into(out, sizeof out, "<%s>", args), 5002u);
    EXPECT_STREQ(out, "<xxxxxx");
}

// The whole text is "ab12345cd", nine characters. A size of 6 leaves "ab123" and the zero, cutting
// inside the number, and the count stays 9.
TEST(format_into_fields, cuts_to_the_buffer_and_counts_in_full) {
    const std::array<text_arg, 1> args{text_arg(std::int16_t(12345))};
    char out[6];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(textres::format_into(out, 6, "ab%dcd", args), 9u);
    EXPECT_STREQ(out, "ab123");
    std::memset(out, '#', sizeof out);
    // With size 0 not even the closing zero may be written, so the "#" from the refill has to
    // survive. With size 1 the zero is all that fits.
    EXPECT_EQ(textres::format_into(out, 0, "ab%dcd", args), 9u);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(textres::format_into(out, 1, "ab", {}), 2u);
    EXPECT_EQ(out[0], 0);
}

// Runs as the program on the simulated machine. The zero passed for "%c" puts a zero byte in the
// middle of the output.
int print_entry(int, char**) {
    textres::print_format("[%s|%u|%c|%n]", {"x", std::int16_t(-1), std::int16_t(0)});
    return 0;
}

TEST(print_format, writes_the_same_bytes_to_the_console) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    const auto run = sim::run(m, print_entry);
    ASSERT_EQ(run.how, sim::ending::exited);
    // The length 14 is given because the constructor would otherwise stop at the zero byte and
    // drop "|%n]".
    EXPECT_EQ(run.out, std::string("[x|65535|\0|%n]", 14));
}

// The expected value is the number of conversions, or -1 when the format is refused; kinds lists
// what must be stored, in order.
struct parse_case {
    const char* name;
    const char* format;
    int expected;
    std::vector<arg_kind> kinds;
};
void PrintTo(const parse_case& c, std::ostream* os) { *os << c.name; }

class parse_conversions : public ::testing::TestWithParam<parse_case> {};

// There is room for four kinds. The count is asserted first, so a wrong one ends the test before
// the kinds are compared; on a refusal the list is empty and nothing more is checked.
TEST_P(parse_conversions, lists_kinds_or_refuses) {
    const auto& c = GetParam();
    std::array<arg_kind, 4> kinds{};
    ASSERT_EQ(textres::parse_conversions(c.format, kinds), c.expected);
    for (std::size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(kinds[i], c.kinds[i]) << i;
}

// Where format_into copies a bad conversion and goes on, one bad conversion here refuses the whole
// format: "%d %n" gives -1 although its "%d" is good. Running out of room is a refusal too, as
// with five conversions for four places. "%%" is not counted.
INSTANTIATE_TEST_SUITE_P(
    cases, parse_conversions,
    ::testing::Values(
        parse_case{"none", "plain 100%% text", 0, {}},
        parse_case{"mixed", "%-3d %5.2Lf %s %lx",
                   4,
                   {arg_kind::int16, arg_kind::ldbl, arg_kind::str, arg_kind::int32}},
        parse_case{"doubles", "%g%E", 2, {arg_kind::dbl, arg_kind::dbl}},
        parse_case{"percent_n", "%d %n", -1, {}},
        parse_case{"star", "%*d", -1, {}},
        parse_case{"trailing_percent", "ab%", -1, {}},
        parse_case{"unknown", "%y", -1, {}},
        parse_case{"more_than_room", "%d%d%d%d%d", -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
