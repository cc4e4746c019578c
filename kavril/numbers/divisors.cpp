#include "kavril/numbers/divisors.h"

#include <algorithm>

std::int32_t divisor_count(const prime_factorization& f) {
    std::int32_t count = 1;
    for (int i = 0; i < f.count; ++i) count *= f.exponents[i] + 1;
    return count;
}

void generate_divisors(const prime_factorization& f, std::uint64_t* out) {
    std::int32_t size = 1;
    out[0] = 1;
    for (int i = 0; i < f.count; ++i) {
        const std::int32_t rows = size;
        std::uint64_t power = 1;
        for (int k = 1; k <= f.exponents[i]; ++k) {
            power *= f.primes[i];
            for (std::int32_t r = 0; r < rows; ++r) out[size++] = out[r] * power;
        }
    }
}

int compare_divisors(const std::uint64_t* a, const std::uint64_t* b) { return (*a > *b) - (*a < *b); }

void sort_divisors(std::uint64_t* list, std::int32_t count) {
    std::sort(list, list + count,
              [](const std::uint64_t& a, const std::uint64_t& b) { return compare_divisors(&a, &b) < 0; });
}
