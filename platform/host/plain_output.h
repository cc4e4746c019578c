// Text of the plain stream on its way into a terminal that cannot place the
// cursor: the same glyphs as on a full screen, in the locale's character set.
// (Into a file or pipe the stream stays code page 437 bytes.) Fed in pieces, as the program
// writes; a calculator two-byte character may span two pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/common/glyphs.h"

namespace dos::host {

class cp437_to_glyphs {
public:
    cp437_to_glyphs() = default;  // UTF-8
    explicit cp437_to_glyphs(glyph_writer writer) : writer_(std::move(writer)) {}
    // `two_byte_chars`: the calculator layout, where 0xF6 or 0xF7 and the
    // byte after it are one character (as in the screen model).
    void feed(const char* bytes, std::size_t count, bool two_byte_chars, std::string& out);
    // Ends the stream: a lead byte still waiting stands alone.
    void finish(std::string& out);

private:
    void append(char32_t glyph, std::string& out) { writer_.append(glyph, out); }

    glyph_writer writer_;
    std::uint8_t pending_lead_ = 0;
};

}  // namespace dos::host
