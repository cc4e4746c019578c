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

// A terminal's line-drawing set, from its terminfo entry: `acsc` pairs each
// VT100 line-drawing character with the one that draws it while `smacs` is
// in force, until `rmacs`.
struct line_drawing {
    std::string enter;    // smacs
    std::string leave;    // rmacs
    char drawn[128] = {};  // by VT100 character: what to send, 0 where the set has none
};
// Only printable ASCII is taken from `acsc`: a raw byte of 0x80 or more is
// what a terminal that is not set for UTF-8 takes as a control.
line_drawing parse_line_drawing(const char* acsc, const std::string& enter, const std::string& leave);

// Writes glyphs in the terminal's character set: UTF-8, or, where the
// locale's character set is not UTF-8, printable ASCII alone, the box
// characters (and the few others the VT100 set has) through the terminal's
// line-drawing set and the rest as ASCII stand-ins.
class glyph_writer {
public:
    glyph_writer() = default;  // UTF-8
    explicit glyph_writer(line_drawing set);
    bool utf8() const { return utf8_; }
    void append(char32_t glyph, std::string& out);
    // Back to the normal set, before anything else is sent (a terminal's sgr0
    // may leave the line-drawing set itself: then call forget_set()).
    void end(std::string& out);
    void forget_set() { in_set_ = false; }

private:
    bool utf8_ = true;
    bool in_set_ = false;
    line_drawing set_;
};

}  // namespace dos
