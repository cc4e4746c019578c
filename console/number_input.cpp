// number(), whole_number() and hexnumber(): decimal and hexadecimal entry.
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"

namespace {

bool is_minus(dos::key_code k) { return k == keys::MINUS || k == keys::KEYPAD_MINUS || k == keys::CALC_MINUS; }

// A digit after this magnitude would pass 19 digits (and after 19 digits
// it still fits in 64 bits: 10^19 - 1 < 2^64).
constexpr std::uint64_t twenty_digits_from = 1'000'000'000'000'000'000u;

// The entry behind number() and whole_number(): the magnitude typed is kept
// as a 64-bit integer, exact whatever the FPU keeps (DOSBox's keeps 53
// bits); number()'s bound is compared in long double as its steps say.
// `minus` tells whether a minus sign stands on the line (0 after a cancel).
std::uint64_t read_number(long double maxnum, std::int16_t length, bool& minus) {
    std::int16_t i = 0;
    std::uint64_t magnitude = 0;
    minus = false;
    for (;;) {
        dos::console_flush();
        if (i == length) break;
        const dos::key_code k = dos::wait_key();
        if (keys::is_enter(k) && i != 0) break;
        if (keys::is_erase(k) && i > 0) {
            magnitude /= 10;
            erase_back();
            --i;
            if (i == 0) minus = false;
        }
        if (is_minus(k) && i == 0 && useofoperator != 0) {
            put_char('-');
            minus = true;
            i = 1;
        }
        if (keys::is_cancel(k)) {
            ERROR = 1;
            minus = false;
            return 0;
        }
        const auto c = static_cast<std::uint8_t>(k & 0xFF);
        if (c < '0' || c > '9') continue;
        const unsigned digit = c - 0x30u;
        // A refused digit is dropped: nothing is echoed.
        if (magnitude >= twenty_digits_from) continue;
        const std::uint64_t holdnum = magnitude * 10 + digit;
        if (maxnum != 0 && static_cast<long double>(holdnum) > maxnum) continue;
        put_char(static_cast<char>(c));
        ++i;
        magnitude = holdnum;
    }
    ERROR = 0;
    return magnitude;
}

}  // namespace

long double number(long double maxnum, std::int16_t length) {
    bool minus = false;
    const auto value = static_cast<long double>(read_number(maxnum, length, minus));
    return minus ? -value : value;  // a lone minus sign gives -0
}

std::uint64_t whole_number(std::int16_t length, bool* negative) {
    bool minus = false;
    const std::uint64_t magnitude = read_number(0, length, minus);
    if (negative != nullptr) *negative = minus && magnitude != 0;
    return magnitude;
}

double hexnumber(std::int16_t length) {
    constexpr std::int16_t max_digits = 19;  // what the 20-byte buffer holds
    char digits[max_digits + 1] = {};
    std::int16_t i = 0;
    bool previous_was_enter = false;
    for (;;) {
        dos::console_flush();
        if (i == length || (previous_was_enter && i != 0)) {
            double value = 0;
            for (std::int16_t d = 0; d < i; ++d)
                value = value * 16 + (digits[d] <= '9' ? digits[d] - 0x30 : digits[d] - 0x37);
            ERROR = 0;
            return value;
        }
        const dos::key_code k = dos::wait_key();
        previous_was_enter = keys::is_enter(k);
        if (keys::is_cancel(k)) {
            ERROR = 1;
            return 0;
        }
        if (keys::is_erase(k) && i > 0) {
            --i;
            erase_back();
            digits[i] = 0;
        }
        const auto c = static_cast<char>(k & 0xFF);
        if (((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) && i < max_digits) {
            digits[i] = c;
            put_char(c);
            ++i;
            digits[i] = 0;
        }
    }
}
