// Base conversion: a whole number of up to 19 digits written in any base
// from 2 up, exactly in 64-bit integers; digits above 35 are shown as
// decimal numbers.
//
// Texts: 126 number prompt; 127 base prompt; 128 the number the digits
// stand for (a string of decimal digits) when it differs from the number
// typed; 129 final prompt.
#include <cmath>
#include <cstdint>

#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/numbers/base_digits.h"
#include "kavril/numbers/whole.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"

namespace {

constexpr char digit_characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

void convert_base() {
    for (;;) {
        dos::clear_screen();
        textres::print_text(126);
        const std::uint64_t entered = whole_number(19);
        // The digits typed may fill their row.
        textres::print_text_after_line(127);
        long double typed_base = 0;
        std::modf(number(0, 5), &typed_base);
        const auto base = static_cast<std::uint16_t>(static_cast<std::uint32_t>(typed_base) & 0xFFFFu);
        put_char('\n');
        if (base < 2) return;

        std::uint16_t digits[numbers::max_base_digits];
        const int count = numbers::digits_in_base(entered, base, digits);
        for (int i = count - 1; i >= 0; --i) {
            if (digits[i] < 36) print("%c", digit_characters[digits[i]]);
            else print(" %d ", static_cast<int>(digits[i]));
        }
        // The digits rebuilt into the number they stand for, as a check of
        // what was shown against what was typed.
        const std::uint64_t rebuilt = numbers::value_of_digits(digits, count, base);
        if (rebuilt != entered) {
            char text[numbers::decimal_size];
            textres::print_text_after_line(128, {numbers::decimal_text({rebuilt, false}, text)});
        }
        // The digits (or the number rebuilt) may fill their last row.
        textres::print_text_after_line(129);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}
