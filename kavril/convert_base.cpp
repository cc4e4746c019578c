// Base conversion: a whole number written in any base from 2 up, in double
// precision; digits above 35 are shown as decimal numbers.
//
// Texts: 126 number prompt; 127 base prompt; 128 the rebuilt value (double)
// when it differs from the number; 129 final prompt.
#include <cmath>
#include <cstdint>

#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"

namespace {

constexpr char digit_characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A number below 10^16 < 2^54 has at most 54 digits in base 2.
constexpr int max_digits = 64;

}  // namespace

void convert_base() {
    for (;;) {
        dos::clear_screen();
        textres::print_text(126);
        double value = static_cast<double>(number(0, 16));
        textres::print_text(127);
        long double typed_base = 0;
        std::modf(number(0, 5), &typed_base);
        const auto base = static_cast<std::uint16_t>(static_cast<std::uint32_t>(typed_base) & 0xFFFFu);
        put_char('\n');
        if (base < 2) return;

        // Digits, least significant first. Above 2^53 the steps can round
        // to fractions; a whole number's digits end where it drops below 1.
        const double entered = value;
        std::uint16_t digits[max_digits];
        int count = 0;
        do {
            const auto digit = static_cast<std::uint16_t>(std::fmod(value, base));
            digits[count++] = digit;
            value = (value - digit) / base;
        } while (value >= 1 && count < max_digits);

        double rebuilt = 0;
        for (int i = count - 1; i >= 0; --i) {
            if (digits[i] < 36) print("%c", digit_characters[digits[i]]);
            else print(" %d ", static_cast<int>(digits[i]));
            rebuilt = base * rebuilt + digits[i];
        }
        if (rebuilt != entered) textres::print_text(128, {rebuilt});
        textres::print_text(129);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}
