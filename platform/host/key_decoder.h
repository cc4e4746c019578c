// Terminal input bytes turned into 16-bit BIOS key codes.
//
// Terminals send a key press as one byte, a UTF-8 character or an escape
// sequence (CSI "ESC [", SS3 "ESC O", or ESC before a key typed with Alt).
// The decoder is fed one byte at a time and knows when a sequence is still
// open; the caller decides when the wait for its rest is over (a lone Esc)
// and calls flush(). Sequences it does not know are swallowed whole, never
// passed on as the characters they are made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace dos::host {

// The keys one byte completed: none, one, or a few when a byte broke off a
// sequence (ESC and then a control character give Esc and that key).
struct decoded_keys {
    std::array<key_code, 3> codes{};
    int count = 0;
    void add(key_code k) {
        if (count < static_cast<int>(codes.size())) codes[static_cast<std::size_t>(count++)] = k;
    }
};

class key_decoder {
public:
    decoded_keys feed(std::uint8_t byte);
    // No further byte came within the escape delay: ends the open sequence.
    decoded_keys flush();
    // True while a sequence is open, so that a flush() is due after the delay.
    bool pending() const { return state_ != state::ground; }

    // Adds a terminal's own escape sequence (from its terminfo entry); it is
    // preferred to the built-in meaning of the same bytes. False when the
    // table is full or the sequence is not one the decoder can recognise.
    bool add_sequence(std::string_view bytes, key_code code);

private:
    enum class state { ground, escape, csi, ss3, linux_fkey, mouse, utf8 };

    void start_sequence(std::uint8_t first);
    void ground(std::uint8_t byte, decoded_keys& out);
    void finish_sequence(decoded_keys& out);
    key_code extra_for_sequence() const;

    static constexpr std::size_t max_sequence = 32;
    static constexpr std::size_t max_extras = 96;

    struct extra {
        std::array<char, 16> bytes{};
        std::uint8_t length = 0;
        key_code code = 0;
    };

    state state_ = state::ground;
    std::array<char, max_sequence> seq_{};
    std::size_t seq_len_ = 0;
    bool seq_overflow_ = false;
    int mouse_left_ = 0;
    char32_t utf8_value_ = 0;
    int utf8_left_ = 0;
    std::array<extra, max_extras> extras_{};
    std::size_t extra_count_ = 0;
};

// True for a sequence that the keypad sends in application mode (ESC O and
// one of p..y, j..o, M, X): the decoder's own meaning of these is the one
// kept, never a terminfo entry's name for them.
bool is_keypad_sequence(std::string_view bytes);

// Key codes for keys that the built-in tables and the terminfo loader share.
namespace keys {
// Modifier bits as terminals encode them (parameter - 1).
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;
constexpr int mod_meta = 8;

enum class nav { up, down, left, right, home, end, page_up, page_down, insert, del };
key_code navigation(nav n, int mods);
// F1 .. F12 with modifiers; F11 and F12 alone are the calculator's alpha and shift.
key_code function(int n, int mods);
// ESC before an ASCII byte: Alt+key, or a calculator key bound to it; 0 when
// the byte does not combine (a control character).
key_code alt(std::uint8_t c);
// A single byte typed without Alt.
key_code plain(std::uint8_t c);
}  // namespace keys

}  // namespace dos::host
