// BIOS key codes of a PC keyboard (US layout), as the keyboard service
// delivers them: scan code in the high byte, character in the low byte.
#pragma once

#include <array>
#include <cstdint>

#include "dos.h"

namespace dos::pc {

constexpr key_code esc = 0x011B;
constexpr key_code enter = 0x1C0D;
constexpr key_code backspace = 0x0E08;
constexpr key_code tab = 0x0F09;
constexpr key_code space = 0x3920;
constexpr key_code up = 0x4800;
constexpr key_code down = 0x5000;
constexpr key_code left = 0x4B00;
constexpr key_code right = 0x4D00;
constexpr key_code home = 0x4700;
constexpr key_code end = 0x4F00;
constexpr key_code page_up = 0x4900;
constexpr key_code page_down = 0x5100;
constexpr key_code insert = 0x5200;
constexpr key_code del = 0x5300;
constexpr key_code f11 = 0x8500;
constexpr key_code f12 = 0x8600;

// F1 .. F10 (n from 1 to 10).
constexpr key_code function_key(int n) { return static_cast<key_code>((0x3A + n) << 8); }

// The calculator's keys that have no PC key of their own.
constexpr key_code calc_alpha = 0x3800;   // scan code of Alt
constexpr key_code calc_shift = 0x2A00;   // scan code of the left Shift
constexpr key_code calc_ctrl = 0x1D00;    // [CTRL]
constexpr key_code calc_optn = 0x3A00;    // [OPTN], scan code of Caps Lock
constexpr key_code calc_vars = 0x4600;    // [VARS], scan code of Scroll Lock
constexpr key_code calc_cancel = 0x0100;
constexpr key_code calc_enter = 0x1C00;
constexpr key_code calc_minus = 0x0C00;
constexpr key_code calc_caret = 0x0E5E;   // a key with "^" and the scan code of Backspace
constexpr key_code calc_numlock = 0x4500;

namespace detail {
// Scan code of every ASCII character on a US keyboard (0 where none).
constexpr std::array<std::uint8_t, 128> ascii_scan = [] {
    std::array<std::uint8_t, 128> s{};
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    const std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i] != 0; ++i) {
            s[static_cast<std::uint8_t>(rows[r][i])] = static_cast<std::uint8_t>(first[r] + i);
            s[static_cast<std::uint8_t>(shifted[r][i])] = static_cast<std::uint8_t>(first[r] + i);
        }
    s[' '] = 0x39;
    s['\r'] = 0x1C;
    s['\t'] = 0x0F;
    s['\b'] = 0x0E;
    s[0x1B] = 0x01;
    // Control characters from Ctrl+letter carry the letter's scan code.
    for (int c = 1; c <= 26; ++c)
        if (c != '\r' && c != '\t' && c != '\b') s[static_cast<std::size_t>(c)] = s[static_cast<std::size_t>('a' + c - 1)];
    s['\n'] = 0x1C;  // Ctrl+Enter
    return s;
}();
}  // namespace detail

// The key code a PC keyboard gives for an ASCII character (Ctrl+letter for
// the control characters); for other bytes the character with scan code 0,
// as the BIOS gives characters typed by code.
constexpr key_code key_for_char(unsigned char c) {
    if (c == 0x7F) return backspace;
    const std::uint8_t scan = c < 128 ? detail::ascii_scan[c] : 0;
    return static_cast<key_code>(scan << 8 | c);
}

// A code of the BIOS's enhanced keyboard service (int 16h, 10h) as the
// programs take it, the same as a terminal's key gives on the host
// (docs/key-bindings.md): the grey keys' 0xE0 made what the keys beside
// them give, and the PC keys that stand for the calculator's own keys
// (Alt+A, F11, ...) made the calculator's codes.
constexpr key_code from_enhanced_bios(key_code k) {
    const unsigned scan = k >> 8, character = k & 0xFF;
    if (scan == 0xE0) return static_cast<key_code>((character == '/' ? 0x3500 : 0x1C00) | character);  // keypad / and Enter
    if (character == 0xE0 && scan != 0) return static_cast<key_code>(k & 0xFF00);  // grey arrows and editing keys
    // Scan codes with character 0, from the PC key to the calculator's key.
    constexpr std::uint8_t calculator[][2] = {
        {0x1E, calc_alpha >> 8}, {0x85, calc_alpha >> 8}, {0x1F, calc_shift >> 8}, {0x86, calc_shift >> 8},
        {0x2E, calc_ctrl >> 8},  {0x18, calc_optn >> 8},  {0x2F, calc_vars >> 8},   {0x10, calc_cancel >> 8},
        {0x31, calc_numlock >> 8}, {0x82, calc_minus >> 8},
    };
    if (k == 0x7D00) return calc_caret;  // Alt+6
    if (character == 0)
        for (const auto& pair : calculator)
            if (pair[0] == scan) return static_cast<key_code>(pair[1] << 8);
    return k;
}

}  // namespace dos::pc
