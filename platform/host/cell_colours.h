// A cell's attribute byte as a PC's colour text mode shows it, drawn with
// the terminal's own colour strings: 16 foreground colours (the bright ones
// as colours 8 to 15, or bold where the terminal has only 8) and 8
// background colours. The blink bit is not shown. The normal attribute,
// light grey on black, is the terminal's own default colours, so a screen
// that no one coloured looks as the terminal's other programs do.
#pragma once

#include <cstdint>
#include <string>

namespace dos::host {

// The terminal entry's strings (unexpanded, without padding).
struct colour_strings {
    int colours = 0;  // the entry's `colors`
    std::string set_foreground;  // setaf
    std::string set_background;  // setab
    std::string bold;
    std::string normal;  // sgr0
};

// True when the terminal can show the PC's 8 colours at least; otherwise
// every cell is plain text.
bool has_colours(const colour_strings& c);

// What puts the terminal into the colours of `attribute`, from any state;
// empty for a terminal without colours.
std::string attribute_pen(std::uint8_t attribute, const colour_strings& c);

}  // namespace dos::host
