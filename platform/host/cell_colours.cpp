#include "platform/host/cell_colours.h"

#define NCURSES_NOMACROS
#include <curses.h>  // tiparm

namespace dos::host {
namespace {

// The PC numbers its colours blue, green, red in bits 0 to 2; the terminal's
// colour numbers have them the other way round.
constexpr int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_parameterized(const std::string& cap, int value, std::string& out) {
    const char* s = tiparm(cap.c_str(), value);
    if (s != nullptr) out += s;
}

}  // namespace

bool has_colours(const colour_strings& c) {
    return c.colours >= 8 && !c.set_foreground.empty() && !c.set_background.empty() && !c.normal.empty();
}

std::string attribute_pen(std::uint8_t attribute, const colour_strings& c) {
    if (!has_colours(c)) return {};
    std::string out = c.normal;
    attribute &= 0x7F;  // the blink bit
    if (attribute == 0x07) return out;
    const bool bright = (attribute & 0x08) != 0;
    int foreground = terminal_colour[attribute & 0x07];
    if (bright && c.colours >= 16) foreground += 8;
    else if (bright) out += c.bold;
    append_parameterized(c.set_foreground, foreground, out);
    append_parameterized(c.set_background, terminal_colour[(attribute >> 4) & 0x07], out);
    return out;
}

}  // namespace dos::host
