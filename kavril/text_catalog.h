// What each of kavril's texts (K_TEXT.DAT, numbers 0 to 250) takes: how it
// is printed, with which arguments, and where it lands on the 21 x 8
// screen. The shipped text file is tested against this table, so that a
// change of wording can neither crash a tool nor break its screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textres/print_text.h"

enum class text_kind : std::uint8_t {
    format,  // a printf format taking exactly `args`, in order
    line,    // written as it stands (puts, or a plain prefix): no conversions
    menu,    // `count` items, each followed by byte 0xFF; laid out and printed with "%s"
    data,    // never shown: a value the program uses (drive range, file name, environment entry)
    unused,  // never fetched: empty
};

inline constexpr std::size_t text_count = 251;
inline constexpr std::size_t max_text_args = 8;
// line_ends of a text that follows other output: not bounded.
inline constexpr std::uint8_t any_line_ends = 0xFF;

struct text_use {
    std::uint16_t number;
    text_kind kind;
    std::uint8_t count;  // the arguments of a format, the items of a menu
    std::array<textres::arg_kind, max_text_args> args;
    // Where it lands (on the PC's screen for the PC-only texts):
    std::uint8_t column;     // column of its first line; 0 when it follows other output
    std::uint8_t width;      // last column a line without conversions may reach; 0: not checked
    std::uint8_t line_ends;  // most line ends it may hold, a line's own ending included, before it would scroll
};

// The use of text n; a number past the table gets an unused entry numbered 0xFFFF.
const text_use& text_use_of(std::uint16_t n);
