/*
 * Splits a key code three ways: Backspace first, then by the low byte, where 0 leads to the table
 * of sequences and anything else is sent as a character.
 */
#include "platform/host/command_input.h"

#include <cstdint>

#include "platform/common/glyphs.h"
#include "platform/pc_keys.h"

namespace dos::host {
namespace {

struct sequence {
    key_code key;
    const char* bytes;
};

// Keys without a character.
constexpr sequence sequences[] = {
    {pc::up, "\x1b[A"},       {pc::down, "\x1b[B"},     {pc::right, "\x1b[C"},   {pc::left, "\x1b[D"},
    {pc::home, "\x1b[H"},     {pc::end, "\x1b[F"},      {pc::insert, "\x1b[2~"}, {pc::del, "\x1b[3~"},
    {pc::page_up, "\x1b[5~"}, {pc::page_down, "\x1b[6~"},
    // The calculator's keys type what the line editor makes of them.
    {pc::calc_enter, "\r"},   {pc::calc_minus, "-"},    {pc::calc_vars, ":"},    {pc::calc_optn, "\\"},
    {pc::calc_ctrl, "*"},     {pc::calc_cancel, "\x1b"},
};

}  // namespace

void command_input_for_key(key_code k, char erase, std::string& out) {
    // Tested before the split below, which knows nothing of the terminal's erase character.
    if (k == pc::backspace) {
        out += erase;
        return;
    }
    const auto c = static_cast<std::uint8_t>(k & 0xFF);
    if (c == 0) {
        for (const sequence& s : sequences)
            if (s.key == k) out += s.bytes;
        return;
    }
    // ASCII is the same byte in UTF-8; from 0x80 up the code page 437 glyph takes several bytes.
    if (c < 0x80) out += static_cast<char>(c);
    else append_utf8(out, cp437_glyph(c));
}

}  // namespace dos::host
