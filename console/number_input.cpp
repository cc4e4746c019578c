// number(), whole_number() and hexnumber(): decimal and hexadecimal entry.
#include <cmath>
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"

namespace {

bool is_minus(dos::key_code k) { return k == keys::MINUS || k == keys::KEYPAD_MINUS || k == keys::CALC_MINUS; }

// The largest magnitude whole_number takes: 19 digits.
constexpr std::uint64_t max_whole = 9'999'999'999'999'999'999u;

// The entry behind number() and whole_number(). Beside the long double of
// number()'s steps it keeps the magnitude typed as a 64-bit integer, which
// is exact whatever the FPU keeps (DOSBox's keeps 53 bits); with `exact`
// given, a digit that would take it past max_whole is refused too, and
// *exact and *negative receive it and its sign.
long double read_number(long double maxnum, std::int16_t length, std::uint64_t* exact, bool* negative) {
    std::int16_t i = 0;
    long double neg = 1;
    long double num = 0;
    long double holdnum = 0;
    long double T = 0;
    std::uint64_t magnitude = 0;
    const auto done = [&] {
        ERROR = 0;
        if (exact != nullptr) *exact = magnitude;
        if (negative != nullptr) *negative = neg < 0 && magnitude != 0;
        return neg * num;
    };
    for (;;) {
        dos::console_flush();
        if (i == length) return done();
        const dos::key_code k = dos::wait_key();
        if (keys::is_enter(k) && i != 0) return done();
        if (keys::is_erase(k) && i > 0) {
            std::modf(num / 10, &T);
            num = T;
            holdnum = T;
            magnitude /= 10;
            put_text("\b \b");
            --i;
            if (i == 0) neg = 1;
        }
        if (is_minus(k) && i == 0 && useofoperator != 0) {
            put_char('-');
            neg = -1;
            i = 1;
        }
        if (keys::is_cancel(k)) {
            ERROR = 1;
            if (exact != nullptr) *exact = 0;
            if (negative != nullptr) *negative = false;
            return 0;
        }
        const auto c = static_cast<std::uint8_t>(k & 0xFF);
        if (c < '0' || c > '9') continue;
        const unsigned digit = c - 0x30u;
        holdnum = holdnum * 10 + digit;
        const bool fits = exact == nullptr || magnitude <= (max_whole - digit) / 10;
        if (fits && (holdnum <= maxnum || maxnum == 0)) {
            put_char(static_cast<char>(c));
            ++i;
            num = holdnum;
            magnitude = magnitude * 10 + digit;
        } else {
            holdnum = num;  // refused: nothing echoed
        }
    }
}

}  // namespace

long double number(long double maxnum, std::int16_t length) { return read_number(maxnum, length, nullptr, nullptr); }

std::uint64_t whole_number(std::int16_t length, bool* negative) {
    std::uint64_t magnitude = 0;
    read_number(0, length, &magnitude, negative);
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
            put_text("\b \b");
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
