/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8 text. One 256-entry table
 * serves both directions: cp437_glyph() indexes it by byte, and cp437_byte_for() searches it for a
 * code point. cell_glyph() adds the two-byte cells on top of the single-byte lookup, and
 * append_utf8() encodes a code point for output. Nothing here keeps state.
 */
#include "glyphs.h"

#include <array>

namespace dos {
namespace {

// The position is the byte value, sixteen to a row, so an entry moved or dropped would shift both
// directions of the mapping.
constexpr std::array<char32_t, 256> cp437 = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',    U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',    U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',    U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

}  // namespace

char32_t cp437_glyph(std::uint8_t byte) { return cp437[byte]; }

int cp437_byte_for(char32_t code_point) {
    // Stops short of 0x7F because the table shows a house glyph there, not the ASCII control
    // character.
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    for (int b = 0x80; b < 256; ++b)
        if (cp437[static_cast<std::size_t>(b)] == code_point) return b;
    // Byte 0 is left out: its glyph is a blank, and a blank was already answered with 0x20 above.
    for (int b = 1; b < 0x20; ++b)
        if (cp437[static_cast<std::size_t>(b)] == code_point) return b;
    // 0x7F lies outside both loops, so its glyph needs a test of its own.
    if (code_point == U'⌂') return 0x7F;
    return -1;
}

char32_t cell_glyph(std::uint16_t cell) {
    if (cell <= 0xFF) return cp437_glyph(static_cast<std::uint8_t>(cell));
    if (cell == 0xF69E) return U'↑';
    if (cell == 0xF69F) return U'↓';
    return U'▫';
}

// Each continuation byte carries six bits, the lead byte the rest. U+2191 (up arrow) takes the
// three-byte branch and becomes E2 86 91.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace dos
