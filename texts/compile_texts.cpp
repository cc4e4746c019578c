// compile_texts: turns the authoring source of kavril's texts (UTF-8, with
// comments and escapes) into the raw source that strindex prepares.
//
//   compile_texts SOURCE OUTPUT COUNT
//
// Authoring syntax (also described at the top of texts/k_text.txt):
//   - Outside a text, blank lines are dropped, and so are comment lines,
//     which start with "#" and may hold anything. Nothing else may stand
//     outside a text.
//   - A comment whose "#" is directly followed by digits ("#4 main menu")
//     names the number of the text that follows it; each text needs one,
//     and it must be the text's position (the first text is 0).
//   - A text starts with "@" at the start of a line and ends at the next
//     "$"; only blanks may follow the "$" on its line. Every character in
//     between belongs to the text, each line end being one byte 10. "@$" is
//     an empty text.
//   - "{XX}", two hex digits, stands for the byte XX (menu separators {FF},
//     the calculator's two-byte characters such as {F6}{9E}, control bytes);
//     "{{" stands for "{"; "{}" at the end of a line joins the next line
//     to it without a line end. A text cannot hold "$" (it would end the text)
//     nor a NUL byte (it would end the string the reader returns).
//   - Characters are stored as their code page 437 bytes. A character that
//     code page 437 lacks is an error, and so is one whose byte is a
//     control code or 0xFF (the no-break space): those are written as
//     escapes, so that no invisible character acts on the console or ends
//     a menu item.
//
// Output: the marker line "-~2072~-" and a line end, then each text as
// "@" text "$" on its own line. Every fault is reported as FILE:LINE and
// the output is not written. The prepared file must stay below 64 KiB.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/common/glyphs.h"

namespace {

constexpr std::string_view marker_line = "-~2072~-\n";
// The prepared file (4 header bytes, 6 table bytes per text, the 10-byte
// marker line, the body) must stay below this: its positions are 16-bit.
constexpr std::size_t prepared_limit = 0x10000;

struct source {
    std::string name;
    std::string bytes;
    std::size_t at = 0;
    int line = 1;
};

[[noreturn]] void fail(const source& s, int line, const char* message, const std::string& detail = {}) {
    std::fprintf(stderr, "%s:%d: error: %s%s\n", s.name.c_str(), line, message, detail.c_str());
    std::exit(1);
}

bool read_file(const char* path, std::string& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hex_byte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// Decodes one UTF-8 character at s.at; -1 when the bytes are not UTF-8.
long next_code_point(source& s) {
    const auto lead = static_cast<unsigned char>(s.bytes[s.at]);
    int extra = 0;
    long cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return -1;
    }
    if (s.at + static_cast<std::size_t>(extra) >= s.bytes.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s.bytes[s.at + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (b & 0x3F);
    }
    static constexpr long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    s.at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// One text, from the byte after its "@" to its "$"; leaves s.at after it.
std::string read_text(source& s, int number) {
    const int opened = s.line;
    std::string text;
    for (;;) {
        if (s.at >= s.bytes.size())
            fail(s, opened, "text is not closed with \"$\": text ", std::to_string(number));
        const char c = s.bytes[s.at];
        if (c == '$') {
            ++s.at;
            return text;
        }
        if (c == '\n') {
            text += '\n';
            ++s.at;
            ++s.line;
            continue;
        }
        if (c == '{') {
            if (s.at + 1 < s.bytes.size() && s.bytes[s.at + 1] == '{') {
                text += '{';
                s.at += 2;
                continue;
            }
            if (s.bytes.compare(s.at, 3, "{}\n") == 0) {  // joins the next line
                s.at += 3;
                ++s.line;
                continue;
            }
            const int high = s.at + 1 < s.bytes.size() ? hex_value(s.bytes[s.at + 1]) : -1;
            const int low = s.at + 2 < s.bytes.size() ? hex_value(s.bytes[s.at + 2]) : -1;
            if (high < 0 || low < 0 || s.at + 3 >= s.bytes.size() || s.bytes[s.at + 3] != '}')
                fail(s, s.line, "malformed escape: write {XX} with two hex digits, {{ for \"{\", or {} at a line's end");
            const int value = high * 16 + low;
            if (value == '$') fail(s, s.line, "{24} is \"$\", which would end the text early");
            if (value == 0) fail(s, s.line, "{00} would end the text where the reader returns it");
            text += static_cast<char>(value);
            s.at += 4;
            continue;
        }
        const long cp = next_code_point(s);
        if (cp < 0) fail(s, s.line, "not UTF-8");
        if (cp == '\r') fail(s, s.line, "carriage return in a text: save the file with LF line ends");
        const int byte = dos::cp437_byte_for(static_cast<char32_t>(cp));
        if (byte < 0) {
            char detail[24];
            std::snprintf(detail, sizeof detail, "U+%04lX", static_cast<unsigned long>(cp));
            fail(s, s.line, "character has no code page 437 byte: ", detail);
        }
        if (byte < 0x20 || byte == 0xFF)
            fail(s, s.line, "character stands for byte 0x", hex_byte(static_cast<unsigned>(byte)) +
                 "; write {" + hex_byte(static_cast<unsigned>(byte)) + "} if that byte is meant");
        text += static_cast<char>(byte);
    }
}

// The rest of the line at s.at (without its line end); s.at moves past it.
std::string_view take_line(source& s) {
    const std::size_t end = s.bytes.find('\n', s.at);
    const std::size_t stop = end == std::string::npos ? s.bytes.size() : end;
    const std::string_view line(s.bytes.data() + s.at, stop - s.at);
    s.at = end == std::string::npos ? stop : stop + 1;
    return line;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

// "#<digits>" at the start of a comment: the number, else -1.
long number_of(std::string_view comment) {
    std::size_t k = 1;
    long value = 0;
    while (k < comment.size() && comment[k] >= '0' && comment[k] <= '9' && value < 100000) {
        value = value * 10 + (comment[k] - '0');
        ++k;
    }
    return k == 1 ? -1 : value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT COUNT\n", argv[0]);
        return 2;
    }
    source s;
    s.name = argv[1];
    const char* output = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    if (!read_file(argv[1], s.bytes)) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", argv[1]);
        return 1;
    }

    std::string raw(marker_line);
    long texts = 0;
    long numbered = -1;  // the number of the last number comment, until its text
    int numbered_line = 0;
    while (s.at < s.bytes.size()) {
        const int line = s.line;
        if (s.bytes[s.at] == '@') {
            if (numbered < 0) fail(s, line, "text has no number comment before it: text ", std::to_string(texts));
            if (numbered != texts)
                fail(s, numbered_line, "number comment does not match the text's position: #",
                     std::to_string(numbered) + " stands before text " + std::to_string(texts));
            ++s.at;
            const std::string text = read_text(s, static_cast<int>(texts));
            if (!blank(take_line(s))) fail(s, s.line, "only blanks may follow the \"$\" that ends a text");
            raw += '@';
            raw += text;
            raw += "$\n";
            ++texts;
            numbered = -1;
            ++s.line;
            continue;
        }
        const std::string_view text = take_line(s);
        ++s.line;
        if (!text.empty() && text[0] == '#') {
            const long n = number_of(text);
            if (n < 0) continue;
            if (numbered >= 0) fail(s, numbered_line, "number comment has no text after it: #", std::to_string(numbered));
            numbered = n;
            numbered_line = line;
            continue;
        }
        if (!blank(text)) fail(s, line, "outside a text only comments (\"#\") and blank lines may stand");
    }
    if (numbered >= 0) fail(s, numbered_line, "number comment has no text after it: #", std::to_string(numbered));
    if (texts != count)
        fail(s, s.line, "wrong number of texts: ", std::to_string(texts) + " found, " + std::to_string(count) + " expected");

    const std::size_t prepared = 4 + 6 * static_cast<std::size_t>(texts) + 10 + raw.size() - marker_line.size();
    if (prepared >= prepared_limit)
        fail(s, s.line, "the prepared text file would not stay below 64 KiB: ", std::to_string(prepared) + " bytes");

    std::FILE* f = std::fopen(output, "wb");
    bool written = f != nullptr && std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
    if (f != nullptr && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "%s: error: cannot write the file\n", output);
        std::remove(output);
        return 1;
    }
    return 0;
}
