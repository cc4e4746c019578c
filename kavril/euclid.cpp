// Euclidean division, and GCD and LCM by Euclid's algorithm step by step.
// Every number is a whole of up to 19 digits and either sign, held exactly
// (kavril/numbers), and printed from its digits.
//
// Texts: 130/131 division heading (PC/calculator, plain lines); 132, 133
// prompts; 134 final prompt; 135 GCD heading (plain line); 136, 137 prompts;
// 138 A, B, GCD; 139 LCM; 170 an LCM whose magnitude passes 2^64 - 1 (no
// arguments); 140 final prompt; 164/165 a division a, b, q, r
// (PC/calculator); 166, 167, 169 failures (plain lines); 156 the keys of
// the wait between two steps.
// Numbers are passed to the texts as strings of digits.
#include "kavril/euclid.h"

#include <cstdint>
#include <initializer_list>
#include <span>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/key_hint.h"
#include "kavril/numbers/euclidean.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

using numbers::whole;

// A sign and 19 digits.
constexpr std::int16_t entry_length = 20;

whole read_whole() {
    bool negative = false;
    const std::uint64_t magnitude = whole_number(entry_length, &negative);
    return numbers::make_whole(magnitude, negative);
}

// Text n, printed after a line without its line end (an entry, a division
// line, a result) when `follows_line`, else after a line ended by its own.
const char* text_after(std::uint16_t n, bool follows_line = true) {
    const char* text = readtxt(n);
    return follows_line ? after_line(text) : text;
}

// Text n, with no arguments, as text_after() gives it.
void print_after(std::uint16_t n, bool follows_line = true) {
    if (follows_line) textres::print_text_after_line(n);
    else textres::print_text(n);
}

// Both entries with the minus sign allowed.
void read_operands(std::uint16_t first_prompt, whole& a, whole& b) {
    useofoperator = 1;
    textres::print_text(first_prompt);
    a = read_whole();
    print_after(static_cast<std::uint16_t>(first_prompt + 1));
    b = read_whole();
    useofoperator = 0;
}

// Prints text n as text_after() gives it, with the decimal digits of each
// value as its strings.
void print_numbers(std::uint16_t n, std::initializer_list<whole> values, bool follows_line = true) {
    char digits[4][numbers::decimal_size] = {};
    const textres::text_arg args[4] = {digits[0], digits[1], digits[2], digits[3]};
    int count = 0;
    for (const whole& w : values) numbers::decimal_text(w, digits[count++]);
    textres::print_format(text_after(n, follows_line),
                          std::span<const textres::text_arg>(args, static_cast<std::size_t>(count)));
}

std::uint16_t failure_text(division_status status) {
    switch (status) {
    case division_status::by_zero: return 166;
    case division_status::check_failed: return 167;
    default: return 169;
    }
}

}  // namespace

std::uint64_t divide_with_remainder(whole a, whole b, whole* q, division_status* status) {
    division_status how = division_status::done;
    if (ERROR == 1) {
        how = division_status::cancelled;
    } else if (b.magnitude == 0) {
        how = division_status::by_zero;
    } else {
        const numbers::euclidean_quotient d = numbers::euclidean_divide(a, b);
        *q = d.quotient;
        if (numbers::multiplies_back(a, b, d.quotient, d.remainder)) {
            print_numbers(CASIO == 1 ? 165 : 164, {a, b, d.quotient, {d.remainder, false}});
            if (status != nullptr) *status = how;
            return d.remainder;
        }
        how = division_status::check_failed;
    }
    if (status != nullptr) *status = how;
    put_line(text_after(failure_text(how)));
    ERROR = 1;
    return 0;
}

void euclid_division() {
    for (;;) {
        dos::clear_screen();
        put_line(readtxt(CASIO == 1 ? 131 : 130));
        whole a{}, b{};
        read_operands(132, a, b);
        whole q{};
        division_status status = division_status::done;
        divide_with_remainder(a, b, &q, &status);
        // A failure text ends with its own line end, a division line not.
        print_after(134, status == division_status::done);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}

void gcd_lcm() {
    for (;;) {
        dos::clear_screen();
        put_line(readtxt(135));
        whole a{}, b{};
        read_operands(136, a, b);
        if (b.magnitude == 0) {
            b = a;
            a = {0, false};
        }
        const whole first = a, second = b;
        // The last nonzero divisor, with its sign.
        whole g{0, false};
        // How the last step went: a failure ends the steps (r is 0), and
        // its text ends with its own line end, a division line not.
        division_status status = division_status::done;
        std::uint64_t r = 0;
        do {
            whole q{};
            r = divide_with_remainder(a, b, &q, &status);
            if (r == 0) g = b;
            a = b;
            b = {r, false};
            if (keys::is_cancel(anykey_with_hint(156, status == division_status::done))) return;
        } while (r != 0);
        // After a failed check the divisor of the last step is no GCD.
        const bool check_failed = status == division_status::check_failed;
        if (!check_failed) {
            print_numbers(138, {first, second, g}, status == division_status::done);
            // A x B / g: its magnitude, and the sign of the three together.
            std::uint64_t lcm = 0;
            const bool negative = (first.negative != second.negative) != g.negative;
            if (numbers::least_common_multiple(first.magnitude, second.magnitude, g.magnitude, lcm))
                print_numbers(139, {numbers::make_whole(lcm, negative)});
            else print_after(170);
        }
        print_after(140, !check_failed);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}
