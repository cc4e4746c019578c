// string(): the line editor with the calculator's typing conventions.
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"

namespace {

// What a main-row digit key types in alpha mode.
char alpha_letter(dos::key_code k) {
    // Compares the whole code, scan code in the high byte and character in the low one: 0x0231 is
    // the main-row 1, while a 1 with another scan code gets the default.
    switch (k) {
    case 0x0231: return 'U';
    case 0x0332: return 'V';
    case 0x0433: return 'W';
    case 0x0534: return 'P';
    case 0x0635: return 'Q';
    case 0x0736: return 'R';
    case 0x0837: return 'M';
    case 0x0938: return 'N';
    case 0x0A39: return 'O';
    case 0x0B30: return 'Z';
    default: return ' ';  // a digit from elsewhere, such as the keypad
    }
}

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

constexpr dos::key_code ctrl_c = 0x2E03;

// i is both the length so far and the place of the next character. The buffer keeps the caller's
// text until the first insertion, so a cancel before any typing leaves it unchanged, and a later
// one leaves the partial line.
double line_input(char* str, std::int16_t length, bool ctrl_c_drops) {
    std::int16_t i = 0;
    auto insert = [&](char c) {
        str[i] = c;
        put_char(c);
        ++i;
        str[i] = 0;
    };
    for (;;) {
        dos::console_flush();
        const dos::key_code k = dos::wait_key();
        const auto c = static_cast<std::uint8_t>(k & 0xFF);

        if (k == keys::ALPHA || k == keys::F9) ALPHA_M = ALPHA_M == 0 ? 1 : 0;
        if (k == keys::SHIFT || k == keys::F10) nshift_m = nshift_m == 0 ? 1 : 0;

        // With i at 0 an enter character goes on to the tests below and stores nothing.
        if ((k == keys::EXE || c == 13) && i > 0) {
            ERROR = 0;
            return i;
        }

        if (keys::is_erase(k) && i > 0) {
            --i;
            erase_back();
            str[i] = 0;
        }

        if (k == keys::F6) {
            // A character by its decimal code: up to three digits; the first
            // other key ends the code and is consumed.
            int value = 0;
            // The digits are not echoed. Typing 6, 5 and Enter inserts character 65, an A, and
            // that Enter does not end the line.
            for (int digits = 0; digits < 3; ++digits) {
                const auto d = static_cast<std::uint8_t>(dos::wait_key() & 0xFF);
                if (!is_digit(d)) break;
                value = value * 10 + (d - '0');
            }
            if (value < 256 && i <= length) insert(static_cast<char>(value));
        }

        if (ctrl_c_drops && k == ctrl_c) {
            ERROR = 1;
            return -1;
        }

        if (keys::is_cancel(k)) {
            ERROR = 1;
            return 0;
        }

        // Taken after the erase and the F6 entry, as both move i. With length 16, the last
        // character goes to str[16] and its terminator to str[17].
        const bool full = i > length;
        if (c == 0 || c == 8 || c == 9 || c == 13 || full) {
            if (full) continue;
            if (k == keys::VARS) insert(':');
            else if (k == keys::OPTN) insert('\\');
            else if (k == keys::CTRL) insert('*');
        } else if (is_digit(c) && ALPHA_M == 1) {
            // Key 1 gives U (85), or u (117) when nshift_m is 1.
            insert(static_cast<char>(alpha_letter(k) + 32 * nshift_m));
        } else if (c >= 'A' && c <= 'Z' && nshift_m == 1) {
            insert(static_cast<char>(c + 32));
        } else {
            insert(static_cast<char>(c));
        }
    }
}

}  // namespace

double string(char* str, std::int16_t length) { return line_input(str, length, false); }

double string_or_ctrl_c(char* str, std::int16_t length) { return line_input(str, length, true); }
