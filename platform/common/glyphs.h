// Code page 437 as Unicode, and the calculator's two-byte characters.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// The Unicode code point shown for a byte (the control range as the PC's
// glyphs, 0x00 as a blank).
char32_t cp437_glyph(std::uint8_t byte);

// The byte whose glyph is `code_point`, or -1 when code page 437 has none.
// ASCII maps to itself.
int cp437_byte_for(char32_t code_point);

// The glyph of a screen cell (see screen_model.h): up and down arrows for
// the scroll marks 0xF6 0x9E and 0xF6 0x9F, a placeholder for the other
// two-byte characters, whose font only the calculator has.
char32_t cell_glyph(std::uint16_t cell);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace dos
