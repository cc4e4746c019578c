// The character table on the simulated machine: the row format, the
// arrows' limits, F2, and control codes acting on the console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/keys.h"
#include "platform/common/glyphs.h"
#include "tool_scenario.h"

namespace {

using namespace keys;
using sim::keys;

std::vector<std::pair<int, std::string>> table_texts() { return {{6, "Arrows:move F2:code"}, {202, "Code: "}}; }

std::string table_row(int code) {
    const char c = static_cast<char>(code & 0xFF);
    std::string number = std::to_string(code);
    number.insert(0, 3 - number.size(), ' ');
    return number + " '" + c + "' '\xF6" + c + "' '\xF7" + c + "'";
}

int first_code_shown(const sim::outcome& run) { return std::atoi(run.row(1).c_str()); }

TEST(char_table, shows_seven_codes_with_the_two_byte_leads_and_the_help) {
    tool_test::scenario s(table_texts());
    const auto run = s.run(keys({"2", F2, "65", ENTER}));
    for (int r = 1; r <= 7; ++r) EXPECT_EQ(run.row(r), table_row(64 + r)) << r;
    EXPECT_EQ(run.row(8), "Arrows:move F2:code");
    // On the calculator's layout each lead and its byte are one character.
    EXPECT_EQ(run.text(1), " 65 'A' '\u25AB' '\u25AB'");
    EXPECT_EQ(run.screen.at(10, 1), 0xF641);

    tool_test::scenario pc(table_texts(), 80, 25);
    const auto on_pc = pc.run(keys({"2", F2, "65", ENTER}));
    EXPECT_EQ(on_pc.row(1), table_row(65));
    EXPECT_EQ(on_pc.text(1), " 65 'A' '÷A' '≈A'");  // two code page 437 characters
}

TEST(char_table, arrows_keep_the_first_code_within_their_limits) {
    const struct {
        std::vector<dos::key_code> keys;
        int first;
    } cases[] = {
        {keys({UP}), 0},
        {keys({DOWN, DOWN}), 2},
        {keys({RIGHT, RIGHT, RIGHT, LEFT}), 14},
        {keys({F2, "249", DOWN}), 249},
        {keys({F2, "248", DOWN, DOWN}), 249},
        {keys({F2, "245", RIGHT}), 249},
        {keys({F2, "241", RIGHT}), 248},
        {keys({F2, "5", ENTER, LEFT}), 0},
        {keys({F2, "7", ENTER, LEFT}), 0},
        {keys({F2, "8", ENTER, LEFT}), 1},
        {keys({F2, "255", DOWN}), 255},  // past the arrows' limit: Down changes nothing,
        {keys({F2, "255", UP}), 254},    // Up lowers it by one,
        {keys({F2, "255", RIGHT}), 249},  // Right brings it back to the limit
        {keys({F2, "100", F2, ESC}), 0},  // a cancelled input starts at 0
    };
    tool_test::scenario s(table_texts());
    for (const auto& c : cases) {
        std::vector<dos::key_code> k = keys({"2"});
        k.insert(k.end(), c.keys.begin(), c.keys.end());
        const auto run = s.run(k);
        EXPECT_EQ(run.how, sim::ending::out_of_keys);
        EXPECT_EQ(first_code_shown(run), c.first) << run.row(1);
    }
}

TEST(char_table, codes_past_255_show_the_character_of_their_low_byte) {
    tool_test::scenario s(table_texts());
    const auto typing = s.run(keys({"2", F2, "256"}));
    EXPECT_EQ(typing.row(8), "Code: 25");  // the 6 is refused; three digits up to 255 complete the input

    const auto run = s.run(keys({"2", F2, "255"}));
    EXPECT_EQ(run.row(1), table_row(255));
    EXPECT_EQ(run.row(2), table_row(256));  // the byte 0
    EXPECT_EQ(run.row(7), table_row(261));
    EXPECT_EQ(run.row(8), "Arrows:move F2:code");
}

TEST(char_table, control_codes_act_on_the_console) {
    tool_test::scenario s(table_texts(), 80, 25);
    const auto run = s.run(keys({"2", F2, "7", ENTER}));
    // 7 rings, alone and after each lead, and takes no cell.
    EXPECT_EQ(run.screen.bells, 3u);
    EXPECT_EQ(run.row(1), "  7 '' '\xF6' '\xF7'");
    // 8 steps back: each closing quote lands on what stood before it.
    EXPECT_EQ(run.row(2), "  8 ' '' ''");
    // 9 moves on to the next tab stop (columns 9, 17, 25).
    EXPECT_EQ(run.row(3), "  9 '   ' '\xF6    ' '\xF7    '");
    // 10 goes on on the next line: code 10's row takes rows 4 to 7, and
    // code 11's row, on row 8, is written over by the help.
    EXPECT_EQ(run.row(4).substr(0, 5), " 10 '");
    EXPECT_EQ(run.row(5), "' '\xF6'\x04' '\xF6\x04' '\xF7\x04'");  // the old row's rest stays
    EXPECT_EQ(run.row(7), "'");
    EXPECT_EQ(run.row(8), "Arrows:move F2:code");
    EXPECT_EQ(run.row(9).substr(0, 5), " 12 '");
    // 13 returns to the row's start: only the last quote is left.
    EXPECT_EQ(run.row(10), "'");
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const dos::cell v = run.screen.at(c, r);
            EXPECT_TRUE(v != 7 && v != 8 && v != 9 && v != 10 && v != 13) << r << "," << c;
        }
}

TEST(char_table, every_cell_is_drawn_with_a_printable_glyph) {
    // The host draws cells through this table: no byte reaches the terminal
    // as a control character.
    for (int b = 0; b < 256; ++b) {
        const char32_t g = dos::cell_glyph(static_cast<dos::cell>(b));
        EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << b;
    }
    for (int b = 0x20; b < 256; ++b)
        for (int lead : {0xF6, 0xF7}) {
            const char32_t g = dos::cell_glyph(static_cast<dos::cell>(lead << 8 | b));
            EXPECT_TRUE(g >= 0xA0) << lead << " " << b;
        }
}

TEST(char_table, any_other_key_leaves) {
    tool_test::scenario s(table_texts());
    for (dos::key_code k : {ENTER, ESC, CANCEL, F1, static_cast<dos::key_code>(0x1E41)}) {
        const auto run = s.run(keys({"2", DOWN, k}));
        EXPECT_EQ(run.row(1), "Item 1") << std::hex << k;
    }
}

}  // namespace
