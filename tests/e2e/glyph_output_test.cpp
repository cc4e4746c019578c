// What the host writes for a cell: its glyph in the locale's character set
// and its attribute in the terminal's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/common/glyphs.h"
#include "platform/common/screen_model.h"
#include "platform/host/cell_colours.h"
#include "platform/host/locale_charset.h"

namespace {

// xterm's line-drawing set as its terminfo entry gives it.
dos::line_drawing xterm_set() {
    return dos::parse_line_drawing("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1B(0", "\x1B(B");
}

std::string written(dos::glyph_writer w, const std::u32string& glyphs) {
    std::string out;
    for (char32_t g : glyphs) w.append(g, out);
    w.end(out);
    return out;
}

TEST(GlyphWriter, WritesTheLocalesCharacterSet) {
    struct case_ {
        const char* what;
        dos::glyph_writer writer;
        std::u32string glyphs;
        std::string bytes;
    };
    // A set whose characters are not printable ASCII is as none: the
    // stand-ins (this is the ansi entry's, code page 437 bytes).
    const dos::line_drawing raw_bytes = dos::parse_line_drawing("l\xDAq\xC4k\xBF", "\x1B[11m", "\x1B[10m");
    const case_ cases[] = {
        {"UTF-8", dos::glyph_writer(), U"┌─┐é", "┌─┐é"},
        {"line drawing for a run of boxes, once", dos::glyph_writer(xterm_set()), U"┌─┐ ╚═╝", "\x1B(0lqk\x1B(B \x1B(0mqj\x1B(B"},
        {"stand-ins where the set lacks one", dos::glyph_writer(xterm_set()), U"±↑↓█é", "\x1B(0g\x1B(B^v#e"},
        {"stand-ins without a set", dos::glyph_writer(dos::line_drawing{}), U"┌─┐║±", "+-+|#"},
        {"a set of raw bytes", dos::glyph_writer(raw_bytes), U"┌─┐", "+-+"},
    };
    for (const case_& c : cases) EXPECT_EQ(written(c.writer, c.glyphs), c.bytes) << c.what;
}

// Every glyph the screen can show comes out as printable ASCII, and only
// the question marks as "?" (every other glyph has a stand-in of its own).
TEST(GlyphWriter, WithoutUtf8EveryCellIsPrintableAscii) {
    for (const dos::line_drawing& set : {dos::line_drawing{}, xterm_set()}) {
        for (int cell = 0; cell <= 0xFF; ++cell) {
            dos::glyph_writer w{dos::line_drawing(set)};
            std::string out;
            w.append(dos::cell_glyph(static_cast<dos::cell>(cell)), out);
            w.end(out);
            const std::string drawn = out.rfind("\x1B(0", 0) == 0 ? out.substr(3, out.size() - 6) : out;
            ASSERT_EQ(drawn.size(), 1u) << cell << ": " << out;
            EXPECT_TRUE(drawn[0] >= 0x20 && drawn[0] < 0x7F) << cell;
            EXPECT_TRUE(drawn != "?" || cell == '?' || cell == 0xA8) << cell;  // 0xA8: ¿
        }
    }
}

TEST(LocaleCharset, FollowsTheVariableThatDecidesTheCharacterType) {
    struct case_ {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const case_ cases[] = {
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "C.UTF-8", false},          // LC_ALL first
        {nullptr, "C.utf8", "C", true},            // then LC_CTYPE
        {"", "", "C.UTF-8", true},                 // empty ones do not count
        {nullptr, nullptr, "xx_YY.UTF-8", true},   // not installed: by its name
        {nullptr, nullptr, "xx_YY.utf8", true},
        {nullptr, nullptr, "xx_YY.ISO-8859-1", false},
    };
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    };
    for (const case_& c : cases) {
        set("LC_ALL", c.lc_all);
        set("LC_CTYPE", c.lc_ctype);
        set("LANG", c.lang);
        EXPECT_EQ(dos::host::locale_is_utf8(), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
}

TEST(CellColours, AreThePcsColoursInTheTerminalsOwnStrings) {
    dos::host::colour_strings xterm256;
    xterm256.colours = 256;
    xterm256.set_foreground = "\x1B[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    xterm256.set_background = "\x1B[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    xterm256.bold = "\x1B[1m";
    xterm256.normal = "\x1B[m";
    dos::host::colour_strings eight = xterm256;
    eight.colours = 8;
    dos::host::colour_strings none = xterm256;
    none.colours = -1;
    struct case_ {
        std::uint8_t attribute;
        const dos::host::colour_strings* terminal;
        std::string pen;
    };
    const case_ cases[] = {
        {0x07, &xterm256, "\x1B[m"},                      // the normal attribute: the terminal's own colours
        {0x87, &xterm256, "\x1B[m"},                      // blink is not shown
        {0x1E, &xterm256, "\x1B[m\x1B[93m\x1B[44m"},      // yellow (bright brown) on blue
        {0x4F, &xterm256, "\x1B[m\x1B[97m\x1B[41m"},      // bright white on red
        {0x70, &xterm256, "\x1B[m\x1B[30m\x1B[47m"},      // black on light grey
        {0x03, &xterm256, "\x1B[m\x1B[36m\x1B[40m"},      // cyan on black
        {0x1E, &eight, "\x1B[m\x1B[1m\x1B[33m\x1B[44m"},  // bright as bold
        {0x1E, &none, ""},                                // no colours: plain text
    };
    for (const case_& c : cases)
        EXPECT_EQ(dos::host::attribute_pen(c.attribute, *c.terminal), c.pen) << int{c.attribute};
}

}  // namespace
