/*
 * Splits a number into digits by repeated division and rebuilds it by Horner's rule.
 */
#include "kavril/numbers/base_digits.h"

namespace numbers {

int digits_in_base(std::uint64_t n, std::uint16_t base, std::uint16_t (&digits)[max_base_digits]) {
    int count = 0;
    do {
        digits[count++] = static_cast<std::uint16_t>(n % base);
        n /= base;
    } while (n != 0);
    return count;
}

std::uint64_t value_of_digits(const std::uint16_t* digits, int count, std::uint16_t base) {
    std::uint64_t v = 0;
    // Digits 3, 2, 1 in base 10 give 1, 12, then 123.
    for (int i = count - 1; i >= 0; --i) v = v * base + digits[i];
    return v;
}

}  // namespace numbers
