/*
 * Decodes a terminal's input into BIOS-style key codes with a state machine that takes one byte
 * per feed call. Plain bytes give a code at once and UTF-8 characters when complete; the bytes
 * after an Esc are gathered in seq_ until a final byte, when finish_sequence asks the table filled
 * by add_sequence and then the built-in rules. The state lives on between calls, so once no more
 * bytes come the caller must use flush to settle whether an open Esc was a key of its own. In the
 * lookup helpers a code of 0 means no key.
 */
#include "platform/host/key_decoder.h"

#include <algorithm>

#include "platform/common/glyphs.h"
#include "platform/pc_keys.h"

namespace dos::host {

namespace keys {
namespace {

constexpr std::uint8_t esc_byte = 0x1B;

// BIOS codes of the navigation keys: alone (or with Shift), with Ctrl, with Alt.
constexpr std::array<std::array<key_code, 3>, 10> navigation_codes = {{
    {0x4800, 0x8D00, 0x9800},  // up
    {0x5000, 0x9100, 0xA000},  // down
    {0x4B00, 0x7300, 0x9B00},  // left
    {0x4D00, 0x7400, 0x9D00},  // right
    {0x4700, 0x7700, 0x9700},  // home
    {0x4F00, 0x7500, 0x9F00},  // end
    {0x4900, 0x8400, 0x9900},  // page up
    {0x5100, 0x7600, 0xA100},  // page down
    {0x5200, 0x9200, 0xA200},  // insert
    {0x5300, 0x9300, 0xA300},  // delete
}};

constexpr bool is_letter(unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr unsigned to_lower(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
// The bound keeps the index inside the ASCII range; beyond it the scan code is 0.
constexpr std::uint8_t scan_of(unsigned c) { return c < 128 ? dos::pc::detail::ascii_scan[c] : 0; }

}  // namespace

// The value of n picks the row, so the order of nav and of the table must agree. Ctrl wins over
// Alt, and Shift alone changes nothing: Ctrl+Shift+Up gives 0x8D00.
key_code navigation(nav n, int mods) {
    const auto& row = navigation_codes[static_cast<std::size_t>(n)];
    if (mods & mod_ctrl) return row[1];
    if (mods & (mod_alt | mod_meta)) return row[2];
    return row[0];
}

// Scan codes run upwards from a base chosen by the modifier, Ctrl before Alt before Shift. F1 is
// 0x3A + 1, so 0x3B00, and Ctrl+F1 is 0x5D + 1, so 0x5E00.
key_code function(int n, int mods) {
    if (n < 1 || n > 12) return 0;
    const bool ctrl = (mods & mod_ctrl) != 0;
    const bool alt = (mods & (mod_alt | mod_meta)) != 0;
    const bool shift = (mods & mod_shift) != 0;
    if (n <= 10) {
        const int base = ctrl ? 0x5D : alt ? 0x67 : shift ? 0x53 : 0x3A;
        return static_cast<key_code>((base + n) << 8);
    }
    // Bare F11 and F12 are given to two calculator keys, so the codes below need a modifier:
    // Shift+F11 gives 0x8700 and Shift+F12 0x8800.
    if (!ctrl && !alt && !shift) return n == 11 ? dos::pc::calc_alpha : dos::pc::calc_shift;
    const int base = ctrl ? 0x89 : alt ? 0x8B : 0x87;  // F11; F12 is one above
    return static_cast<key_code>((base + n - 11) << 8);
}

// Byte 0x00 needs its scan code here, since a bare 0 would read as no key.
key_code plain(std::uint8_t c) {
    switch (c) {
    case 0x00: return 0x0300;  // Ctrl+Space, Ctrl+@
    case 0x1C: return 0x2B1C;  // Ctrl+Backslash
    case 0x1D: return 0x1B1D;  // Ctrl+]
    case 0x1E: return 0x071E;  // Ctrl+^
    case 0x1F: return 0x0C1F;  // Ctrl+_
    default: return dos::pc::key_for_char(c);
    }
}

// The listed keys come before the general rule, and letters match in either case. A result of 0
// makes feed report Esc and the byte as two separate keys.
key_code alt(std::uint8_t c) {
    switch (to_lower(c)) {
    case 'a': return dos::pc::calc_alpha;
    case 's': return dos::pc::calc_shift;
    case 'c': return dos::pc::calc_ctrl;
    case 'o': return dos::pc::calc_optn;
    case 'v': return dos::pc::calc_vars;
    case 'q': return dos::pc::calc_cancel;
    case 'n': return dos::pc::calc_numlock;
    case '\r': return dos::pc::calc_enter;
    case '-': return dos::pc::calc_minus;
    case '6':
    case '^': return dos::pc::calc_caret;
    case 0x7F:
    case 0x08: return 0x0E00;  // Alt+Backspace
    case '\t': return 0xA500;  // Alt+Tab
    case ' ': return 0x3920;   // Alt+Space gives the space itself
    default: break;
    }
    if (c < 0x20 || c >= 0x7F) return 0;
    const std::uint8_t scan = scan_of(c);
    if (is_letter(c)) return static_cast<key_code>(scan << 8);
    // Alt moves the digit row to a range of its own: scan code 0x02 becomes 0x7800 and 0x0D
    // becomes 0x8300.
    if (scan >= 0x02 && scan <= 0x0D) return static_cast<key_code>((scan + 0x76) << 8);  // digit row
    return static_cast<key_code>(scan << 8);
}

}  // namespace keys

namespace {

using keys::nav;

// Numeric parameters of a sequence body ("1;5"): -1 where one is missing.
struct params {
    // -1 keeps a missing parameter apart from a typed 0; csi_key relies on this for rxvt's arrows.
    std::array<int, 4> value{-1, -1, -1, -1};
    int count = 0;
    bool valid = true;
};

// "1;5" gives the values 1 and 5 with count 2, ";" gives count 2 with both missing, and an empty
// body gives count 0. A fifth parameter makes the whole body invalid.
params parse_params(std::string_view body) {
    params p;
    if (body.empty()) return p;
    p.count = 1;
    for (char ch : body) {
        if (ch == ';') {
            if (p.count == static_cast<int>(p.value.size())) return p.valid = false, p;
            ++p.count;
        } else if (ch >= '0' && ch <= '9') {
            int& v = p.value[static_cast<std::size_t>(p.count - 1)];
            // The cap keeps a long run of digits from overflowing: at most 100000 * 10 + 9 is
            // computed. The first digit replaces the -1.
            v = std::min((v < 0 ? 0 : v) * 10 + (ch - '0'), 100000);
        } else {
            p.valid = false;  // private markers, sub-parameters, intermediates
            return p;
        }
    }
    return p;
}

// Modifier bits from a parameter as xterm sends them (2 = Shift, 5 = Ctrl...).
int mods_of(int param) { return param >= 2 ? param - 1 : 0; }

// ASCII gets a scan code through plain; other characters are the bare code page 437 byte with scan
// code 0, as 0x0082 for U+00E9. One without such a byte gives 0.
key_code unicode_key(char32_t cp) {
    if (cp < 0x80) return keys::plain(static_cast<std::uint8_t>(cp));
    const int byte = dos::cp437_byte_for(cp);
    return byte < 0 ? 0 : static_cast<key_code>(byte);
}

// A character with modifiers as CSI u (fixterms) or CSI 27;m;c ~ (xterm's
// modifyOtherKeys) spell it.
key_code other_key(int code, int mods) {
    // A missing parameter arrives as -1 and must not become a huge unsigned value.
    if (code < 0) return 0;
    const unsigned c = static_cast<unsigned>(code);
    // Ctrl is looked at before Alt. A character without a Ctrl code here falls through to the
    // rules below, as if Ctrl were not held.
    if (mods & keys::mod_ctrl) {
        // The low five bits make the control character, the same for both cases: 'c' (0x63) and
        // 'C' (0x43) both give 3.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return static_cast<key_code>(dos::pc::detail::ascii_scan[c] << 8 | (c & 0x1F));
        switch (c) {
        case '\r': return 0x1C0A;
        case '\t': return 0x9400;
        case 0x08:
        case 0x7F: return 0x0E7F;
        case ' ': return 0x3920;
        case '2':
        case '@': return 0x0300;
        case '[': return 0x1A1B;
        case '\\': return 0x2B1C;
        case ']': return 0x1B1D;
        case '6':
        case '^': return 0x071E;
        case '-':
        case '_': return 0x0C1F;
        default: break;
        }
    }
    if (c == 0x1B) return dos::pc::esc;
    // Where Alt has no code for the character, the character itself is returned further down.
    if ((mods & (keys::mod_alt | keys::mod_meta)) && c < 0x80) {
        const key_code k = keys::alt(static_cast<std::uint8_t>(c));
        if (k != 0) return k;
    }
    if ((mods & keys::mod_shift) && c == '\t') return 0x0F00;
    return unicode_key(c);
}

// The numbers skip 16 and 22, hence the three offsets: 15 is F5, 17 is F6, 21 is F10 and 23 is
// F11.
key_code tilde_key(int n, int mods) {
    switch (n) {
    case 1:
    case 7: return keys::navigation(nav::home, mods);
    case 2: return keys::navigation(nav::insert, mods);
    case 3: return keys::navigation(nav::del, mods);
    case 4:
    case 8: return keys::navigation(nav::end, mods);
    case 5: return keys::navigation(nav::page_up, mods);
    case 6: return keys::navigation(nav::page_down, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return keys::function(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return keys::function(n - 11, mods);
    case 23:
    case 24: return keys::function(n - 12, mods);
    default: return 0;
    }
}

key_code cursor_key(char final, int mods) {
    switch (final) {
    case 'A': return keys::navigation(nav::up, mods);
    case 'B': return keys::navigation(nav::down, mods);
    case 'C': return keys::navigation(nav::right, mods);
    case 'D': return keys::navigation(nav::left, mods);
    case 'H': return keys::navigation(nav::home, mods);
    case 'F': return keys::navigation(nav::end, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return keys::function(final - 'P' + 1, mods);
    default: return 0;
    }
}

// For letter finals the first parameter is a filler 1 and the second holds the modifiers: ESC [
// 1;5 A is Ctrl+Up, 0x8D00. Before "~" the first parameter is the key's number.
key_code csi_key(std::string_view body, char final) {
    // rxvt marks modifiers by the final byte: $ Shift, ^ Ctrl, @ Ctrl+Shift.
    const params p = parse_params(body);
    if (!p.valid) return 0;
    const int p0 = p.value[0];
    const int p1 = p.value[1];
    switch (final) {
    case '~':
        // Here the modifiers come before the character: 27;5;9 is Ctrl+Tab, 0x9400.
        if (p0 == 27 && p.count == 3) return other_key(p.value[2], mods_of(p1));
        return tilde_key(p0, mods_of(p1));
    case '$': return tilde_key(p0, keys::mod_shift);
    case '^': return tilde_key(p0, keys::mod_ctrl);
    case '@': return p0 < 0 ? 0 : tilde_key(p0, keys::mod_ctrl | keys::mod_shift);
    case 'u': return other_key(p0, mods_of(p1));
    case 'Z': return p0 <= 1 ? 0x0F00 : 0;  // Shift+Tab
    // These four count as rxvt's Shift+arrow only without a number; ESC [ 1 c gives no key.
    case 'a': return p0 < 0 ? keys::navigation(nav::up, keys::mod_shift) : 0;
    case 'b': return p0 < 0 ? keys::navigation(nav::down, keys::mod_shift) : 0;
    case 'c': return p0 < 0 ? keys::navigation(nav::right, keys::mod_shift) : 0;
    case 'd': return p0 < 0 ? keys::navigation(nav::left, keys::mod_shift) : 0;
    // The limit on the first parameter drops reports that end like a key: a cursor position ESC [
    // 24;80 R is not F3.
    default: return p0 <= 1 ? cursor_key(final, mods_of(p1)) : 0;
    }
}

key_code ss3_key(std::string_view body, char final) {
    const params p = parse_params(body);
    if (!p.valid) return 0;
    // The modifier may stand alone or second: ESC O 5 P and ESC O 1;5 P are both Ctrl+F1. With no
    // parameter, -1 yields no modifiers.
    const int mods = mods_of(p.count >= 2 ? p.value[1] : p.value[0]);
    if (final >= 'p' && final <= 'y') {
        // The keypad's digits with Num Lock on.
        constexpr std::array<std::uint8_t, 10> scan = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        // 'p' is 0 and 'y' is 9, so they give 0x5230 and 0x4939.
        const int digit = final - 'p';
        return static_cast<key_code>(scan[static_cast<std::size_t>(digit)] << 8 | ('0' + digit));
    }
    switch (final) {
    // Keypad Enter and / as the standard BIOS keyboard service gives them:
    // the same codes as Enter and the main-row / key's scan code.
    case 'M': return (mods & keys::mod_ctrl) ? 0x1C0A : 0x1C0D;  // keypad Enter, as Enter and Ctrl+Enter
    case 'j': return 0x372A;  // keypad *
    case 'k': return 0x4E2B;  // keypad +
    case 'l': return 0x532C;  // keypad , (the decimal key where it types a comma)
    case 'm': return 0x4A2D;  // keypad -
    case 'n': return 0x532E;  // keypad .
    case 'o': return 0x352F;  // keypad /
    case 'X': return dos::pc::key_for_char('=');
    case 'a': return keys::navigation(nav::up, keys::mod_ctrl);  // rxvt
    case 'b': return keys::navigation(nav::down, keys::mod_ctrl);
    case 'c': return keys::navigation(nav::right, keys::mod_ctrl);
    case 'd': return keys::navigation(nav::left, keys::mod_ctrl);
    default: return cursor_key(final, mods);
    }
}

// The Linux console's F1 to F5, sent as ESC [ [ A to ESC [ [ E.
key_code linux_fkey(char final) { return (final >= 'A' && final <= 'E') ? keys::function(final - 'A' + 1, 0) : 0; }

constexpr bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool is_param_or_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

// Matches the finals that ss3_key maps to keypad keys, in the bare three-byte form; one with a
// modifier parameter, such as ESC O 5 M, is not matched.
bool is_keypad_sequence(std::string_view bytes) {
    if (bytes.size() != 3 || bytes[0] != '\x1B' || bytes[1] != 'O') return false;
    const char final = bytes[2];
    return (final >= 'p' && final <= 'y') || (final >= 'j' && final <= 'o') || final == 'M' || final == 'X';
}

// Resetting the length also discards what an unfinished sequence had gathered.
void key_decoder::start_sequence(std::uint8_t first) {
    state_ = state::escape;
    seq_[0] = static_cast<char>(first);
    seq_len_ = 1;
    seq_overflow_ = false;
}

// One byte can give two codes: after Esc, a byte without an Alt code yields Esc and then its own
// key.
decoded_keys key_decoder::feed(std::uint8_t byte) {
    decoded_keys out;
    // Bytes that do not fit are not stored, but the state goes on to the final byte, so the tail
    // of an overlong sequence is not taken for typing.
    auto append = [&] {
        if (seq_len_ < max_sequence)
            seq_[seq_len_++] = static_cast<char>(byte);
        else
            seq_overflow_ = true;
    };
    switch (state_) {
    case state::ground:
        ground(byte, out);
        break;
    case state::escape:
        // Both openings are tested before the Alt codes, so Alt+[ comes from flush alone, and
        // Alt+O from flush or from a next byte that cannot belong to the sequence.
        if (byte == '[') {
            append();
            state_ = state::csi;
        } else if (byte == 'O') {
            append();
            state_ = state::ss3;
        } else if (byte == keys::esc_byte) {
            out.add(dos::pc::esc);  // Esc twice is two presses, never Alt+Esc
            // The second Esc stays open, since it may begin a sequence: Esc followed by ESC [ A
            // gives Esc and Up.
            start_sequence(byte);
        } else if (const key_code k = byte < 0x80 ? keys::alt(byte) : 0; k != 0) {
            out.add(k);
            state_ = state::ground;
        } else {
            out.add(dos::pc::esc);
            state_ = state::ground;
            ground(byte, out);
        }
        break;
    case state::csi: {
        const bool body_empty = seq_len_ == 2;
        const bool after_digit = !body_empty && seq_[seq_len_ - 1] >= '0' && seq_[seq_len_ - 1] <= '9';
        // '[' lies in the range of final bytes and would end the sequence if it were not caught
        // first.
        if (body_empty && byte == '[') {
            append();
            state_ = state::linux_fkey;
        } else if (byte == '$' && after_digit) {
            // '$' lies in the intermediate range, so rxvt's Shift form, such as ESC [ 3 $, must be
            // ended before that test.
            append();
            finish_sequence(out);
        } else if (is_param_or_intermediate(byte)) {
            append();
        } else if (is_final(byte)) {
            append();
            if (byte == 'M' && body_empty) {
                // The three bytes are counted and not decoded, since they can look like keys or an
                // Esc. An M after parameters ends as an ordinary sequence.
                state_ = state::mouse;  // X10 mouse report: three raw bytes follow
                mouse_left_ = 3;
            } else {
                finish_sequence(out);
            }
        } else if (byte == keys::esc_byte) {
            start_sequence(byte);  // the broken sequence is dropped
        } else {
            // A control character or a byte from 0x7F up breaks the sequence off and is decoded
            // afresh, so the key it stands for is kept.
            state_ = state::ground;
            ground(byte, out);
        }
        break;
    }
    case state::ss3: {
        const bool body_empty = seq_len_ == 2;
        if ((byte >= '0' && byte <= '9') || byte == ';') {
            append();
        } else if (is_final(byte)) {
            append();
            finish_sequence(out);
        } else {
            // Once digits have been gathered it is a broken sequence instead, and they are
            // dropped.
            if (body_empty) out.add(keys::alt('O'));  // Alt+O, then the byte on its own
            if (byte == keys::esc_byte) {
                start_sequence(byte);
            } else {
                state_ = state::ground;
                ground(byte, out);
            }
        }
        break;
    }
    case state::linux_fkey:
        if (is_final(byte)) {
            append();
            finish_sequence(out);
        } else if (byte == keys::esc_byte) {
            start_sequence(byte);
        } else {
            state_ = state::ground;
            ground(byte, out);
        }
        break;
    case state::mouse:
        if (--mouse_left_ == 0) state_ = state::ground;
        break;
    case state::utf8:
        if (byte >= 0x80 && byte <= 0xBF) {
            // C3 A9 goes from 0x03 to 0xE9, which is U+00E9.
            utf8_value_ = utf8_value_ << 6 | (byte & 0x3F);
            if (--utf8_left_ == 0) {
                state_ = state::ground;
                if (const key_code k = unicode_key(utf8_value_); k != 0) out.add(k);
            }
        } else {
            state_ = state::ground;  // a broken character is dropped
            ground(byte, out);
        }
        break;
    }
    return out;
}

// Changes the state only when the byte opens something, so feed must set state::ground before it
// passes a byte on from another state.
void key_decoder::ground(std::uint8_t byte, decoded_keys& out) {
    if (byte == keys::esc_byte) {
        start_sequence(byte);
    } else if (byte < 0x80) {
        // 0xC0 and 0xC1 could begin only overlong forms, and leads above 0xF4 only values past
        // U+10FFFF, so the range tested next leaves them out.
        out.add(keys::plain(byte));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = state::utf8;
        utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        utf8_value_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    }
    // Other bytes (stray continuation bytes, invalid leads) are dropped.
}

// Settles by the state what a pause after an Esc means. With nothing open it gives no key.
decoded_keys key_decoder::flush() {
    decoded_keys out;
    if (state_ == state::escape) {
        out.add(dos::pc::esc);
    } else if (state_ == state::csi && seq_len_ == 2) {
        out.add(keys::alt('['));
    } else if (state_ == state::ss3 && seq_len_ == 2) {
        out.add(keys::alt('O'));
    }
    // A sequence cut short, a mouse report or a character cut short: dropped.
    state_ = state::ground;
    return out;
}

// Needs Esc, the opening byte and the final already stored, or the body length would wrap around.
// ESC [ 5 ~ has four bytes, so the body is the one byte "5".
void key_decoder::finish_sequence(decoded_keys& out) {
    const state kind = state_;
    state_ = state::ground;
    // The final byte was not stored then, so the last byte in seq_ would be mistaken for it.
    if (seq_overflow_) return;
    // The added sequences go first, so they can override a built-in meaning.
    key_code k = extra_for_sequence();
    if (k == 0) {
        const std::string_view body(seq_.data() + 2, seq_len_ - 3);
        const char final = seq_[seq_len_ - 1];
        if (kind == state::csi)
            k = csi_key(body, final);
        else if (kind == state::ss3)
            k = ss3_key(body, final);
        else if (kind == state::linux_fkey)
            k = linux_fkey(final);
    }
    if (k != 0) out.add(k);
}

// Compares whole sequences, from Esc to final byte. 0 is free to mean no match because
// add_sequence refuses that code.
key_code key_decoder::extra_for_sequence() const {
    const std::string_view seq(seq_.data(), seq_len_);
    for (std::size_t i = 0; i < extra_count_; ++i) {
        const extra& e = extras_[i];
        if (std::string_view(e.bytes.data(), e.length) == seq) return e.code;
    }
    return 0;
}

// Returns false and leaves the table unchanged for a sequence it cannot take. The bytes are
// copied, so the caller's buffer need not outlive the call.
bool key_decoder::add_sequence(std::string_view bytes, key_code code) {
    if (code == 0 || bytes.size() < 3 || bytes.size() > extra{}.bytes.size()) return false;
    if (static_cast<std::uint8_t>(bytes[0]) != keys::esc_byte) return false;
    // Only what the decoder's grammar can complete: ESC [ ... final, ESC O ... final, ESC [ [ x.
    const auto last = static_cast<std::uint8_t>(bytes.back());
    // '$' is no final byte by range, but feed accepts it after a digit.
    if (!is_final(last) && !(bytes[1] == '[' && last == '$')) return false;
    if (bytes[1] == '[') {
        // In ESC [ [ x the second '[' is no parameter byte and would fail the check below, so the
        // check starts after it.
        const std::size_t start = (bytes.size() == 4 && bytes[2] == '[') ? 3 : 2;
        for (std::size_t i = start; i + 1 < bytes.size(); ++i)
            if (!is_param_or_intermediate(static_cast<std::uint8_t>(bytes[i]))) return false;
    } else if (bytes[1] == 'O') {
        // The same bytes that feed accepts between ESC O and the final.
        for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
            if (!(bytes[i] >= '0' && bytes[i] <= '9') && bytes[i] != ';') return false;
    } else {
        return false;
    }
    // Adding the same bytes again replaces the code and takes no new slot, so it works even when
    // the table is full.
    for (std::size_t i = 0; i < extra_count_; ++i) {
        extra& e = extras_[i];
        if (std::string_view(e.bytes.data(), e.length) == bytes) {
            e.code = code;
            return true;
        }
    }
    if (extra_count_ == extras_.size()) return false;
    extra& e = extras_[extra_count_++];
    std::copy(bytes.begin(), bytes.end(), e.bytes.begin());
    e.length = static_cast<std::uint8_t>(bytes.size());
    e.code = code;
    return true;
}

}  // namespace dos::host
