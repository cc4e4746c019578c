// The plain stream into a terminal: code page 437 bytes as the glyphs the
// screen shows, fed whole or a byte at a time.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/plain_output.h"

namespace {

TEST(PlainStreamGlyphs, AreTheScreensGlyphsWhateverThePieces) {
    struct case_ {
        std::string bytes;
        bool two_byte_chars;
        std::string glyphs;
    };
    const case_ cases[] = {
        {"\xDA\xC4\xBF ok", false, "┌─┐ ok"},
        {"\xF6\x9E\xF6\x9F", true, "↑↓"},                  // the calculator's scroll marks
        {"\xF6\x9E\xF6\x9F", false, "÷₧÷ƒ"},               // two characters each on the PC layout
        {"\xF7\x41", true, "▫"},                            // a two-byte character only the calculator can draw
        {"\xF6\n", true, "÷\n"},                            // a control byte ends a lead, which stands alone
        {"a\xF6", true, "a÷"},                              // the end of the stream too
        {"\r\n\b\t\a", false, "\r\n\b\t\a"},                // what acts on the screen acts on the terminal
        {std::string("\x1B[2J\x01\x00", 6), false, "←[2J☺ "},  // no byte reaches the terminal as a control
    };
    for (const case_& c : cases)
        for (std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
            dos::host::cp437_to_glyphs converter;
            std::string out;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                converter.feed(c.bytes.data() + at, std::min(piece, c.bytes.size() - at), c.two_byte_chars, out);
            converter.finish(out);
            EXPECT_EQ(out, c.glyphs) << "in pieces of " << piece;
        }
}

}  // namespace
