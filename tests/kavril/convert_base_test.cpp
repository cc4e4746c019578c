// Base conversion on the simulated machine: the digits in the bases of the
// tool's table, the bases that end it, and 19-digit numbers.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "number_tools_scenario.h"

namespace {

using namespace keys;
using number_tools_test::scenario;
using sim::keys;

TEST(convert_base, writes_the_digits_in_any_base) {
    struct base_case {
        const char* number;
        const char* base;
        std::string digits;
    };
    const base_case cases[] = {
        {"255", "16", "FF"},
        {"35", "36", "Z"},
        {"36", "36", "10"},
        {"1000", "60", "G 40 "},
        {"0", "7", "0"},
        {"5", "65538", "101"},  // the base keeps its low 16 bits
        {"65535", "65535", "10"},
        {"65534", "65535", " 65534 "},
        {"9007199254740992", "2", "1" + std::string(53, '0')},  // 2^53: three rows
    };
    scenario s;
    for (const base_case& c : cases) {
        const auto run = s.run(keys({F2, c.number, ENTER, c.base, ENTER}));
        EXPECT_EQ(run.row(1), "BASE CONVERSION");
        EXPECT_EQ(run.row(2), std::string("N=") + c.number);
        EXPECT_EQ(run.row(3), std::string("Base: ") + c.base);
        std::string shown;
        for (int r = 4; r <= 8 && run.row(r) != "F2:new F6:quit"; ++r) shown += run.screen.row_bytes(r, false);
        while (!shown.empty() && shown.back() == ' ' && shown.size() > c.digits.size()) shown.pop_back();
        EXPECT_EQ(shown, c.digits) << c.number << " in base " << c.base;
    }
}

TEST(convert_base, bases_below_two_end_the_tool_and_f2_starts_again) {
    scenario s;
    for (const auto& base : {keys({"1", ENTER}), keys({"0", ENTER}), keys({ESC})}) {
        std::vector<dos::key_code> k = keys({F2, "255", ENTER});
        k.insert(k.end(), base.begin(), base.end());
        const auto run = s.run(k);
        EXPECT_EQ(run.row(1), "Item 1");
        EXPECT_NE(run.out.find("Base: "), std::string::npos);
    }
    const auto again = s.run(keys({F2, "255", ENTER, "16", ENTER, F2}));
    EXPECT_EQ(again.row(1), "BASE CONVERSION");
    EXPECT_EQ(again.row(2), "N=");
    const auto left = s.run(keys({F2, "255", ENTER, "16", ENTER, F6}));
    EXPECT_EQ(left.row(1), "Item 1");
}

TEST(convert_base, takes_19_digits_and_writes_them_exactly) {
    scenario s;
    // Doubles gave 9876543210987648 back from these base 7 digits.
    const auto seven = s.run(keys({F2, "9876543210987654", ENTER, "7", ENTER}));
    EXPECT_EQ(seven.row(4), "6031224461622031155");
    EXPECT_EQ(seven.row(5), "F2:new F6:quit");
    // 19 digits end the entry at once; they fill the row after "N=".
    const auto nines = s.run(keys({F2, "9999999999999999999", "16", ENTER}));
    EXPECT_EQ(nines.screen_text(), "BASE CONVERSION\nN=9999999999999999999\nBase: 16\n8AC7230489E7FFFF\nF2:new F6:quit\n\n\n");
    EXPECT_EQ(nines.out.find("Precision lost"), std::string::npos);
}

// Digits that fill their last row are followed by the prompt on the next
// row, with no blank row between, and base 2's 64 digits fit below the
// entries with the heading still on top.
TEST(convert_base, digits_that_fill_rows_leave_no_blank_row_and_nothing_scrolls) {
    struct fill_case {
        const char* number;
        std::string screen;
    };
    const std::string ones21(21, '1');
    const fill_case cases[] = {
        {"9223372036854775808", "BASE CONVERSION\nN=9223372036854775808\nBase: 2\n1" + std::string(20, '0') + "\n" +
                                    std::string(21, '0') + "\n" + std::string(21, '0') + "\n0\nF2:new F6:quit"},
        {"9223372036854775807", "BASE CONVERSION\nN=9223372036854775807\nBase: 2\n" + ones21 + "\n" + ones21 + "\n" +
                                    ones21 + "\nF2:new F6:quit\n"},
        {"2097151", "BASE CONVERSION\nN=2097151\nBase: 2\n" + ones21 + "\nF2:new F6:quit\n\n\n"},
    };
    scenario s;
    for (const fill_case& c : cases) {
        const auto run = s.run(keys({F2, c.number, ENTER, "2", ENTER}));
        EXPECT_EQ(run.screen_text(), c.screen) << c.number;
        EXPECT_EQ(run.screen.scrolls, 0u) << c.number;
    }
}

}  // namespace
