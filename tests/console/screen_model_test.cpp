// The console's teletype rules, as both backends show them.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/screen_model.h"

namespace {

// Writes bytes into a screen model and reads back its rows, cursor, attributes and counters. Some
// tests use this helper, which fills a fresh screen in one write; those that move the cursor,
// clear or set attributes partway drive a model themselves. Columns and rows count from 1, and
// row_bytes leaves out the blanks after a row's last character.
dos::screen_model written(int width, int height, const std::string& bytes) {
    dos::screen_model s(width, height);
    s.write(bytes.data(), bytes.size());
    return s;
}

TEST(screen_model, control_bytes_act_and_others_are_glyphs) {
    const auto s = written(80, 25, "ab\bX\rZ\n\tT\a\x01\x7F");
    EXPECT_EQ(s.row_bytes(1), "ZX");  // backspace moves left without erasing; CR returns
    EXPECT_EQ(s.row_bytes(2), "        T\x01\x7F");  // LF starts the next row; tab to column 9
    EXPECT_EQ(s.bells, 1u);
    EXPECT_EQ(s.row_text(2), "        T☺⌂");
}

TEST(screen_model, wraps_at_the_right_edge) {
    const auto s = written(21, 8, std::string(23, 'x'));
    EXPECT_EQ(s.row_bytes(1), std::string(21, 'x'));
    EXPECT_EQ(s.row_bytes(2), "xx");
    EXPECT_EQ(s.cursor_column, 3);
}

TEST(screen_model, bottom_right_cell_scrolls_whole_screen) {
    for (auto [w, h] : {std::pair{21, 8}, {80, 25}}) {
        dos::screen_model s(w, h);
        s.write("top", 3);
        s.go_to(w - 1, h);
        // The z fills the bottom-right cell, and that alone scrolls, without waiting for a further
        // character. Both letters end in row h - 1 after w - 2 blanks, 19 on the narrow screen.
        s.write("yz", 2);
        EXPECT_EQ(s.scrolls, 1u) << w;
        EXPECT_EQ(s.row_bytes(h - 1), std::string(static_cast<std::size_t>(w - 2), ' ') + "yz");
        EXPECT_EQ(s.row_bytes(h), "");
        EXPECT_EQ(s.cursor_row, h);
        EXPECT_EQ(s.cursor_column, 1);
        EXPECT_EQ(s.row_bytes(1), "");  // "top" scrolled off
    }
}

TEST(screen_model, line_feed_on_last_row_scrolls) {
    dos::screen_model s(21, 8);
    // Line feeds 1 to 7 only move down; the 8th and 9th come on row 8 and scroll, so "1" and "2"
    // are lost.
    for (int i = 1; i <= 9; ++i) {
        const std::string line = std::to_string(i) + "\n";
        s.write(line.data(), line.size());
    }
    EXPECT_EQ(s.row_bytes(1), "3");
    EXPECT_EQ(s.row_bytes(7), "9");
    EXPECT_EQ(s.row_bytes(8), "");
}

TEST(screen_model, two_byte_characters_only_on_the_calculator_layout) {
    // The literal is split because A would otherwise be read as another hex digit of \xF7. On 21x8
    // the seven bytes fill four cells, on 80x25 seven.
    const std::string marks = "\xF6\x9E\xF6\x9F\xF7" "A|";
    const auto calc = written(21, 8, marks);
    EXPECT_EQ(calc.row_text(1), "↑↓▫|");
    EXPECT_EQ(calc.row_bytes(1), marks);
    EXPECT_EQ(calc.cursor_column, 5);
    const auto pc = written(80, 25, marks);
    EXPECT_EQ(pc.row_text(1), "÷₧÷ƒ≈A|");
}

TEST(screen_model, lead_byte_before_a_control_byte_stands_alone) {
    const auto s = written(21, 8, "\xF6\nx");
    EXPECT_EQ(s.row_text(1), "÷");
    EXPECT_EQ(s.row_bytes(2), "x");
}

TEST(screen_model, clear_go_to_and_clear_to_end_of_line) {
    dos::screen_model s(21, 8);
    s.write("abcdefgh", 8);
    s.go_to(4, 1);
    s.clear_to_end_of_line();
    EXPECT_EQ(s.row_bytes(1), "abc");
    // Positions outside the screen are clamped to its edges, each coordinate on its own.
    s.go_to(99, -3);
    EXPECT_EQ(s.cursor_column, 21);
    EXPECT_EQ(s.cursor_row, 1);
    s.clear();
    EXPECT_EQ(s.row_bytes(1), "");
    EXPECT_EQ(s.cursor_column, 1);
}

TEST(screen_model, box_drawing_as_utf8) {
    const auto s = written(80, 25, "\xC9\xCD\xBB\xB0\xDB");
    EXPECT_EQ(s.row_text(1), "╔═╗░█");
}

// An attribute (set only through video memory) stays with its cell as text
// is written over it and as the screen scrolls; clearing gives the normal one.
TEST(screen_model, attributes_stay_with_their_cells_until_cleared) {
    dos::screen_model s(21, 8);
    s.attributes[0] = 0x1E;       // row 1, column 1
    // Cells lie row by row, so the index is (row - 1) * 21 + (column - 1), while attribute_at
    // takes the column first.
    s.attributes[21 + 1] = 0x4F;  // row 2, column 2
    s.attributes[2 * 21] = 0x70;  // row 3, column 1
    s.write("ab", 2);
    EXPECT_EQ(s.attribute_at(1, 1), 0x1E);
    s.go_to(21, 8);
    s.write("z", 1);  // the bottom-right cell: one row up
    EXPECT_EQ(s.attribute_at(2, 1), 0x4F);
    EXPECT_EQ(s.attribute_at(1, 2), 0x70);
    EXPECT_EQ(s.attribute_at(1, 8), dos::normal_attribute);
    s.go_to(1, 2);
    s.clear_to_end_of_line();
    EXPECT_EQ(s.attribute_at(1, 2), dos::normal_attribute);
    EXPECT_EQ(s.attribute_at(2, 1), 0x4F);
    s.clear();
    EXPECT_EQ(s.attribute_at(2, 1), dos::normal_attribute);
}

}  // namespace
