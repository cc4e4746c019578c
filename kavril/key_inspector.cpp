// The key inspector: the character, code and name of every key pressed,
// until a cancel key is pressed twice.
//
// Texts: 7 the character (string), 8 the code (string), 11 the name
// (string), 9 the prompt after a cancel key; 51 to 90 the key names, each a
// format without arguments.
#include <array>
#include <cstdint>
#include <cstdio>

#include "console/input.h"
#include "console/keys.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

std::int16_t print_key_name(std::int16_t character, std::int16_t code, char* name);

namespace {

struct key_name {
    dos::key_code code;
    std::uint8_t text;
};

constexpr std::array<key_name, 39> key_names{{
    {0x0100, 67}, {0x0C00, 89}, {0x0E5E, 66}, {0x1245, 72}, {0x1454, 83}, {0x1559, 85}, {0x1749, 76},
    {0x1C00, 88}, {0x1D00, 58}, {0x1E41, 68}, {0x1F53, 82}, {0x2044, 71}, {0x2146, 73}, {0x2247, 74},
    {0x2348, 75}, {0x244A, 77}, {0x254B, 78}, {0x264C, 79}, {0x2A00, 57}, {0x2D58, 84}, {0x2E43, 70},
    {0x3042, 69}, {0x342E, 86}, {0x3800, 64}, {0x3A00, 59}, {0x3B00, 51}, {0x3C00, 52}, {0x3D00, 53},
    {0x3E00, 54}, {0x3F00, 55}, {0x4000, 56}, {0x4500, 81}, {0x4600, 65}, {0x4800, 62}, {0x4B00, 60},
    {0x4D00, 61}, {0x5000, 63}, {0x5200, 87}, {0x5300, 80},
}};
constexpr std::uint8_t other_key_text = 90;

constexpr std::size_t name_size = 10;       // 9 characters and the terminator
constexpr std::size_t bracketed_size = 12;  // "[", 9 characters, "]" and the terminator
constexpr std::size_t code_line_size = 12;

// The key's character byte, or its scan code when it has no character;
// negative for the codes of 0x8000 and above. Always within -255 .. 255.
std::int16_t character_value(std::int16_t code) {
    const auto low = static_cast<std::int16_t>(code % 256);
    return low != 0 ? low : static_cast<std::int16_t>(code / 256);
}

// Bytes that the console acts on instead of showing them (bell, backspace,
// tab, line feed, carriage return): in a row that is written over in place
// they would move the cursor and leave the previous key's text behind.
bool moves_the_cursor(std::int16_t character) {
    switch (static_cast<std::uint8_t>(character)) {
    case 7: case 8: case 9: case 10: case 13: return true;
    default: return false;
    }
}

bool is_cancel(std::int16_t code) { return keys::is_cancel(static_cast<dos::key_code>(code)); }

}  // namespace

std::int16_t print_key_name(std::int16_t character, std::int16_t code, char* name) {
    const auto key = static_cast<dos::key_code>(code);
    std::uint16_t text = 0;
    for (const key_name& entry : key_names)
        if (entry.code == key) text = entry.text;
    if (text != 0) {
        textres::format_into(name, name_size, readtxt(text), {});
    } else if (character >= '0' && character <= '9') {
        std::snprintf(name, name_size, "%c", static_cast<char>(character));
    } else {
        textres::format_into(name, name_size, readtxt(other_key_text), {});
    }
    dos::go_to(1, 4);
    char bracketed[bracketed_size];
    std::snprintf(bracketed, sizeof bracketed, "[%s]", name);
    textres::print_text(11, {static_cast<const char*>(bracketed)});
    return 0;
}

void key_inspector() {
    std::int16_t last_code = 0;
    char code_line[code_line_size];
    char name[name_size];
    for (;;) {
        const auto code = static_cast<std::int16_t>(anykey());
        if (code == last_code) continue;
        const std::int16_t c = character_value(code);

        dos::go_to(1, 2);
        if (c != 0 && !moves_the_cursor(c))
            std::snprintf(code_line, sizeof code_line, "'%c' (%d)", static_cast<char>(c),
                          c % 256);  // c itself; the remainder tells the compiler how wide it is
        else
            std::snprintf(code_line, sizeof code_line, "(%d)", c);
        textres::print_text(7, {static_cast<const char*>(code_line)});

        dos::go_to(1, 3);
        std::snprintf(code_line, sizeof code_line, "(%d)", code);
        textres::print_text(8, {static_cast<const char*>(code_line)});

        print_key_name(c, code, name);

        if (is_cancel(code)) {
            dos::go_to(1, 7);
            textres::print_text(9);
            if (is_cancel(static_cast<std::int16_t>(anykey()))) {
                dos::clear_screen();
                return;
            }
            dos::go_to(1, 7);
            dos::clear_to_end_of_line();
            dos::go_to(1, 8);
            dos::clear_to_end_of_line();
        }
        last_code = code;
    }
}
