#include "glyphs.h"

#include <array>
#include <utility>

namespace dos {
namespace {

// Indexed by the byte itself, sixteen to a row. Bytes below 0x20 give pictures, not control codes.
// Bytes 0 and 0x20 both give a plain space, while 0xFF gives U+00A0, which keeps it distinct in
// the reverse lookup.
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


// Each glyph above ASCII as a terminal without UTF-8 shows it: the VT100
// line-drawing character (0 for none), and the ASCII stand-in used where the
// terminal's set lacks it or has no such character at all. Double lines are
// drawn as single ones, which is all the VT100 set has.
struct ascii_form {
    char32_t glyph;
    // The VT100 name of the character, used as an index into the terminal's own set and not sent
    // as it stands. It must stay below 0x80, the range that parse_line_drawing fills.
    char line;
    char stand_in;
};

// A glyph above ASCII without a row here prints as '?' on a terminal without UTF-8.
constexpr ascii_form ascii_forms[] = {
    // Box drawing: corners, tees and crosses fall back to '+'.
    {U'─', 'q', '-'}, {U'═', 'q', '='}, {U'│', 'x', '|'}, {U'║', 'x', '|'},
    {U'┌', 'l', '+'}, {U'╒', 'l', '+'}, {U'╓', 'l', '+'}, {U'╔', 'l', '+'},
    {U'┐', 'k', '+'}, {U'╕', 'k', '+'}, {U'╖', 'k', '+'}, {U'╗', 'k', '+'},
    {U'└', 'm', '+'}, {U'╘', 'm', '+'}, {U'╙', 'm', '+'}, {U'╚', 'm', '+'},
    {U'┘', 'j', '+'}, {U'╛', 'j', '+'}, {U'╜', 'j', '+'}, {U'╝', 'j', '+'},
    {U'├', 't', '+'}, {U'╞', 't', '+'}, {U'╟', 't', '+'}, {U'╠', 't', '+'},
    {U'┤', 'u', '+'}, {U'╡', 'u', '+'}, {U'╢', 'u', '+'}, {U'╣', 'u', '+'},
    {U'┬', 'w', '+'}, {U'╤', 'w', '+'}, {U'╥', 'w', '+'}, {U'╦', 'w', '+'},
    {U'┴', 'v', '+'}, {U'╧', 'v', '+'}, {U'╨', 'v', '+'}, {U'╩', 'v', '+'},
    {U'┼', 'n', '+'}, {U'╪', 'n', '+'}, {U'╫', 'n', '+'}, {U'╬', 'n', '+'},
    // Shades and blocks.
    {U'░', 'a', ':'}, {U'▒', 'a', '#'}, {U'▓', 'a', '#'}, {U'█', '0', '#'},
    {U'▄', 0, '#'}, {U'▌', 0, '#'}, {U'▐', 0, '#'}, {U'▀', 0, '#'}, {U'■', 0, '#'},
    // The rest of the VT100 set.
    {U'♦', '`', '+'}, {U'°', 'f', '\''}, {U'±', 'g', '#'}, {U'≤', 'y', '<'}, {U'≥', 'z', '>'},
    {U'π', '{', '*'}, {U'£', '}', 'L'}, {U'·', '~', '.'}, {U'∙', '~', '.'}, {U'•', '~', 'o'},
    {U'↑', '-', '^'}, {U'↓', '.', 'v'}, {U'←', ',', '<'}, {U'→', '+', '>'},
    // The control range's pictures.
    {U'☺', 0, 'o'}, {U'☻', 0, 'o'}, {U'♥', 0, '*'}, {U'♣', 0, '*'}, {U'♠', 0, '*'},
    {U'◘', 0, '#'}, {U'○', 0, 'o'}, {U'◙', 0, '#'}, {U'♂', 0, 'm'}, {U'♀', 0, 'f'},
    {U'♪', 0, 'd'}, {U'♫', 0, 'd'}, {U'☼', 0, '*'}, {U'►', 0, '>'}, {U'◄', 0, '<'},
    {U'↕', 0, '|'}, {U'‼', 0, '!'}, {U'¶', 0, 'P'}, {U'§', 0, 'S'}, {U'▬', 0, '_'},
    {U'↨', 0, '|'}, {U'∟', 0, 'L'}, {U'↔', 0, '-'}, {U'▲', 0, '^'}, {U'▼', 0, 'v'},
    {U'⌂', 0, '^'},
    // Letters.
    {U'Ç', 0, 'C'}, {U'ü', 0, 'u'}, {U'é', 0, 'e'}, {U'â', 0, 'a'}, {U'ä', 0, 'a'},
    {U'à', 0, 'a'}, {U'å', 0, 'a'}, {U'ç', 0, 'c'}, {U'ê', 0, 'e'}, {U'ë', 0, 'e'},
    {U'è', 0, 'e'}, {U'ï', 0, 'i'}, {U'î', 0, 'i'}, {U'ì', 0, 'i'}, {U'Ä', 0, 'A'},
    {U'Å', 0, 'A'}, {U'É', 0, 'E'}, {U'æ', 0, 'a'}, {U'Æ', 0, 'A'}, {U'ô', 0, 'o'},
    {U'ö', 0, 'o'}, {U'ò', 0, 'o'}, {U'û', 0, 'u'}, {U'ù', 0, 'u'}, {U'ÿ', 0, 'y'},
    {U'Ö', 0, 'O'}, {U'Ü', 0, 'U'}, {U'á', 0, 'a'}, {U'í', 0, 'i'}, {U'ó', 0, 'o'},
    {U'ú', 0, 'u'}, {U'ñ', 0, 'n'}, {U'Ñ', 0, 'N'}, {U'ª', 0, 'a'}, {U'º', 0, 'o'},
    {U'α', 0, 'a'}, {U'ß', 0, 'B'}, {U'Γ', 0, 'G'}, {U'Σ', 0, 'S'}, {U'σ', 0, 's'},
    {U'µ', 0, 'u'}, {U'τ', 0, 't'}, {U'Φ', 0, 'F'}, {U'Θ', 0, 'O'}, {U'Ω', 0, 'O'},
    {U'δ', 0, 'd'}, {U'φ', 0, 'f'}, {U'ε', 0, 'e'}, {U'ƒ', 0, 'f'}, {U'ⁿ', 0, 'n'},
    // Signs.
    {U'¢', 0, 'c'}, {U'¥', 0, 'Y'}, {U'₧', 0, 'P'}, {U'¿', 0, '?'}, {U'⌐', 0, '-'},
    {U'¬', 0, '-'}, {U'½', 0, '/'}, {U'¼', 0, '/'}, {U'¡', 0, '!'}, {U'«', 0, '<'},
    {U'»', 0, '>'}, {U'∞', 0, '8'}, {U'∩', 0, 'n'}, {U'≡', 0, '='}, {U'⌠', 0, '('},
    {U'⌡', 0, ')'}, {U'÷', 0, '/'}, {U'≈', 0, '~'}, {U'√', 0, 'v'}, {U'²', 0, '2'},
    {U'\u00A0', 0, ' '},
};

// Linear search; the result points into the static table, so it stays valid. Null means the glyph
// has no row.
const ascii_form* ascii_form_of(char32_t glyph) {
    for (const ascii_form& f : ascii_forms)
        if (f.glyph == glyph) return &f;
    return nullptr;
}

}  // namespace

char32_t cp437_glyph(std::uint8_t byte) { return cp437[byte]; }

// The byte whose cp437 glyph is this code point, or -1 if there is none: U'─' gives 0xC4, but a
// control code such as U+000A gives -1, because the table holds pictures at those places.
int cp437_byte_for(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    for (int b = 0x80; b < 256; ++b)
        if (cp437[static_cast<std::size_t>(b)] == code_point) return b;
    // Starts at 1 because byte 0 is a space, which has already been answered as 0x20.
    for (int b = 1; b < 0x20; ++b)
        if (cp437[static_cast<std::size_t>(b)] == code_point) return b;
    // Byte 0x7F lies outside the ASCII test and both loops.
    if (code_point == U'⌂') return 0x7F;
    return -1;
}

// Values up to 0xFF are cp437 bytes. Above that only two arrows are known; the rest show as U'▫',
// which has no ASCII form and so ends up as '?' without UTF-8.
char32_t cell_glyph(std::uint16_t cell) {
    if (cell <= 0xFF) return cp437_glyph(static_cast<std::uint8_t>(cell));
    if (cell == 0xF69E) return U'↑';
    if (cell == 0xF69F) return U'↓';
    return U'▫';
}

// Appends one to four bytes, six bits in each continuation byte. U'─' (U+2500) takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x14, 0x80 | 0, that is E2 94 80. The value is not checked,
// so cp must be a valid code point.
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

// Reads terminfo's acsc string, pairs of a VT100 name and the character that draws it. Without the
// string or either switching sequence the set is returned as constructed, since its characters
// could not be shown.
line_drawing parse_line_drawing(const char* acsc, const std::string& enter, const std::string& leave) {
    line_drawing set;
    if (acsc == nullptr || enter.empty() || leave.empty()) return set;
    set.enter = enter;
    set.leave = leave;
    // Testing p[0] before p[1] keeps the read inside the string, and an odd last character is
    // ignored. If a name comes twice, the later usable pair wins.
    for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
        const auto name = static_cast<unsigned char>(p[0]);
        const auto drawn = static_cast<unsigned char>(p[1]);
        if (name < 0x80 && drawn >= 0x20 && drawn < 0x7F) set.drawn[name] = static_cast<char>(drawn);
    }
    return set;
}

// Makes a writer for a terminal without UTF-8.
glyph_writer::glyph_writer(line_drawing set) : utf8_(false), set_(std::move(set)) {}

// Switches sets only when the kind of output changes: with 'q' mapped to itself, U'─', U'─', U'A'
// yield enter, "qq", leave, "A".
void glyph_writer::append(char32_t glyph, std::string& out) {
    if (utf8_) {
        append_utf8(out, glyph);
        return;
    }
    char line = 0;
    char plain = '?';  // a glyph this table does not know
    if (glyph >= 0x20 && glyph < 0x7F) {
        plain = static_cast<char>(glyph);
    } else if (const ascii_form* f = ascii_form_of(glyph)) {
        plain = f->stand_in;
        if (f->line != 0) line = set_.drawn[static_cast<unsigned char>(f->line)];
    }
    if (line != 0) {
        if (!in_set_) out += set_.enter;
        in_set_ = true;
        out += line;
        return;
    }
    // The set must be left first, or the terminal would draw the plain character as a line-drawing
    // one.
    end(out);
    out += plain;
}

// Call it after the last append, or whatever is written next appears in the line-drawing set.
// Repeating it adds nothing, and a later append enters the set again when needed.
void glyph_writer::end(std::string& out) {
    if (in_set_) out += set_.leave;
    in_set_ = false;
}

}  // namespace dos
