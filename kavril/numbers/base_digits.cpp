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

bool value_of_digits(const std::uint16_t* digits, int count, std::uint16_t base, std::uint64_t& value) {
    constexpr std::uint64_t most = ~std::uint64_t{0};
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (v > (most - digits[i]) / base) return false;
        v = v * base + digits[i];
    }
    value = v;
    return true;
}

}  // namespace numbers
