// The console's screen as a grid of cells with the DOS teletype rules.
//
// Both backends keep this model as the truth: the host copies it to the
// terminal, tests read it back. A cell holds one byte, or on the calculator
// layout a two-byte character (lead byte 0xF6 or 0xF7 and the byte after it),
// and an attribute byte as in a PC's text video memory: foreground colour in
// bits 0-3, background in bits 4-6, blink in bit 7. The console itself never
// sets one; only a write into video memory does, and text written over a
// cell keeps its attribute, as with the BIOS teletype.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace dos {

// A cell's content: 0x00XX for a single byte, 0xF6XX / 0xF7XX for a
// calculator two-byte character.
using cell = std::uint16_t;

constexpr cell blank_cell = 0x0020;
constexpr std::uint8_t normal_attribute = 0x07;  // light grey on black

struct screen_model {
    int width = 80;
    int height = 25;
    bool two_byte_chars = false;  // on for the calculator's 21-column layout
    std::vector<cell> cells;  // row-major, width * height
    std::vector<std::uint8_t> attributes;  // one per cell, as cells
    int cursor_column = 1;  // 1-based
    int cursor_row = 1;
    std::uint8_t pending_lead = 0;  // a two-byte lead waiting for its second byte
    std::uint32_t bells = 0;  // bell bytes written so far
    std::uint32_t scrolls = 0;  // rows scrolled off the top so far
    std::uint64_t changes = 0;  // bumped on every change, so renderers can skip idle frames

    screen_model() = default;
    screen_model(int w, int h);

    void resize(int w, int h);
    void write(const char* bytes, std::size_t count);
    void write_byte(std::uint8_t byte);
    void clear();
    void go_to(int column, int row);  // out-of-range positions are clamped
    void clear_to_end_of_line();

    cell at(int column, int row) const;  // 1-based; blank outside the grid
    std::uint8_t attribute_at(int column, int row) const;  // normal outside the grid
    // The row's bytes as written (two-byte characters as two bytes), with or
    // without trailing blanks.
    std::string row_bytes(int row, bool trim = true) const;
    // The row as UTF-8 glyphs, the way the terminal shows it.
    std::string row_text(int row, bool trim = true) const;

private:
    void put_cell(cell c);
    void line_feed();
    void scroll_up();
};

// The console's text-window information for a screen of this model.
text_info window_info(const screen_model& screen);

}  // namespace dos
