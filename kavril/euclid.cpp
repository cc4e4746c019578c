// Euclidean division, and GCD and LCM by Euclid's algorithm step by step.
//
// Texts: 130/131 division heading (PC/calculator, plain lines); 132, 133
// prompts; 134 final prompt; 135 GCD heading (plain line); 136, 137 prompts;
// 138 A, B, GCD; 139 LCM; 140 final prompt (all numbers doubles); 164/165 a
// division a, b, q, r (PC/calculator); 166 to 169 failures (plain lines);
// 156 the keys of the wait between two steps.
#include "kavril/euclid.h"

#include <cmath>
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/key_hint.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

enum division_status : std::uint16_t { done = 0, by_zero = 1, check_failed = 2, not_whole = 3, cancelled = 4 };

constexpr std::uint16_t failure_text[] = {0, 166, 167, 168, 169};

// Both entries with the minus sign allowed.
void read_operands(std::uint16_t first_prompt, double& a, double& b) {
    useofoperator = 1;
    textres::print_text(first_prompt);
    a = static_cast<double>(number(0, 16));
    textres::print_text(static_cast<std::uint16_t>(first_prompt + 1));
    b = static_cast<double>(number(0, 16));
    useofoperator = 0;
}

}  // namespace

double fraction_part(double x) {
    long double whole = 0;
    return static_cast<double>(std::modf(static_cast<long double>(x), &whole));
}

double integer_part(double x) {
    long double whole = 0;
    std::modf(static_cast<long double>(x), &whole);
    return static_cast<double>(whole);
}

double divide_with_remainder(double a, double b, double* q) {
    division_status status = done;
    if (ERROR == 1) {
        status = cancelled;
    } else if (b == 0) {
        status = by_zero;
    } else {
        if (fraction_part(b) != 0 || fraction_part(a) != 0) status = not_whole;
        *q = a / b;
    }
    if (status == done) {
        const double s = a < 0 ? 1 : 0;
        double r = integer_part(fraction_part(*q) * b + 0.5 - s);
        *q = *q - fraction_part(*q);
        if (r < 0) {
            r = r + std::fabs(b);
            *q = (a - r) / b;
        }
        if (r == 0) r = 0;   // +0, whatever the sign of the zero
        if (*q == 0) *q = 0;  // and no "-0" for the quotient either
        if (*q * b + r == a) {
            textres::print_text(CASIO == 1 ? 165 : 164, {a, b, *q, r});
            return r;
        }
        status = check_failed;
    }
    put_line(readtxt(failure_text[status]));
    ERROR = 1;
    return 0;
}

void euclid_division() {
    for (;;) {
        dos::clear_screen();
        put_line(readtxt(CASIO == 1 ? 131 : 130));
        double a = 0, b = 0;
        read_operands(132, a, b);
        double q = 0;
        divide_with_remainder(a, b, &q);
        textres::print_text(134);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}

void gcd_lcm() {
    for (;;) {
        dos::clear_screen();
        put_line(readtxt(135));
        double a = 0, b = 0;
        read_operands(136, a, b);
        if (b == 0) {
            b = a;
            a = 0;
        }
        const double first = a, second = b;
        double g = 0, r = 0;
        do {
            double q = 0;
            r = divide_with_remainder(a, b, &q);
            if (r == 0) g = b;
            a = b;
            b = r;
            if (keys::is_cancel(anykey_with_hint(156))) return;
        } while (r != 0);
        // The last nonzero divisor may be negative; a greatest common
        // divisor and a least common multiple never are.
        g = std::fabs(g);
        const double lcm = std::fabs(first * second / (g == 0 ? 1 : g));
        textres::print_text(138, {first, second, g});
        textres::print_text(139, {lcm});
        textres::print_text(140);
        if (waitforkey(keys::F6, keys::F2, 0) == keys::F6) return;
    }
}
