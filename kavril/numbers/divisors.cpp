/*
 * Counts the divisors of a factorized number, lists them and sorts such a list ascending. The
 * count gives the room that generation needs in its output, which comes out unsorted. Sorting then
 * goes by radix through caller-supplied memory, or by an in-place heap sort when there is none or
 * the build is small.
 */
#include "kavril/numbers/divisors.h"

#include "kavril/numbers/build_target.h"

namespace {

using u64 = std::uint64_t;

constexpr int digit_bits = 11;
constexpr int digit_values = 1 << digit_bits;
constexpr int passes = (64 + digit_bits - 1) / digit_bits;  // 6

void sift_down(u64* list, std::int32_t root, std::int32_t count) {
    for (std::int32_t child; (child = 2 * root + 1) < count; root = child) {
        if (child + 1 < count && compare_divisors(&list[child], &list[child + 1]) < 0) ++child;
        if (compare_divisors(&list[root], &list[child]) >= 0) return;
        const u64 t = list[root];
        list[root] = list[child];
        list[child] = t;
    }
}

void heap_sort(u64* list, std::int32_t count) {
    // Entries from count / 2 on have no children, so sifting starts at the last parent.
    for (std::int32_t i = count / 2; i-- > 0;) sift_down(list, i, count);
    for (std::int32_t end = count; end-- > 1;) {
        const u64 t = list[0];
        list[0] = list[end];
        list[end] = t;
        sift_down(list, 0, end);
    }
}

// Least significant digit first; every pass is stable, so the order is
// that of the whole values. A pass whose digit is the same for all is left out.
void radix_sort(u64* list, std::int32_t count, void* scratch) {
    u64* other = static_cast<u64*>(scratch);
    // The counters follow the 64-bit values, so aligning the start of scratch aligns both.
    auto* counts = reinterpret_cast<std::uint32_t*>(other + count);  // passes x digit_values
    for (int i = 0; i < passes * digit_values; ++i) counts[i] = 0;
    // One read of the list fills the counters of all passes: reordering the values later does not
    // change how often a digit occurs.
    for (std::int32_t i = 0; i < count; ++i)
        for (int pass = 0; pass < passes; ++pass) ++counts[pass * digit_values + ((list[i] >> (pass * digit_bits)) & (digit_values - 1))];
    u64* from = list;
    u64* to = other;
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t* c = counts + pass * digit_values;
        const int shift = pass * digit_bits;
        if (c[(from[0] >> shift) & (digit_values - 1)] == static_cast<std::uint32_t>(count)) continue;
        std::uint32_t start = 0;
        for (int d = 0; d < digit_values; ++d) {
            // Counts become start positions: 2, 0, 3 turns into 0, 2, 2.
            const std::uint32_t n = c[d];
            c[d] = start;
            start += n;
        }
        for (std::int32_t i = 0; i < count; ++i) to[c[(from[i] >> shift) & (digit_values - 1)]++] = from[i];
        u64* const t = from;
        from = to;
        to = t;
    }
    // After an odd number of passes that were not skipped, the sorted values lie in scratch.
    if (from != list)
        for (std::int32_t i = 0; i < count; ++i) list[i] = from[i];
}

}  // namespace

std::int32_t divisor_count(const prime_factorization& f) {
    std::int32_t count = 1;
    for (int i = 0; i < f.count; ++i) count *= f.exponents[i] + 1;
    return count;
}

void generate_divisors(const prime_factorization& f, u64* out) {
    std::int32_t size = 1;
    out[0] = 1;
    for (int i = 0; i < f.count; ++i) {
        // Fixed before size grows, so each power multiplies only the divisors without this prime:
        // 12 = 2^2 x 3 gives 1, 2, 4, then 3, 6, 12.
        const std::int32_t rows = size;
        u64 power = 1;
        for (int k = 1; k <= f.exponents[i]; ++k) {
            power *= f.primes[i];
            for (std::int32_t r = 0; r < rows; ++r) out[size++] = out[r] * power;
        }
    }
}

// A 64-bit difference cut to int could lose its sign, hence two comparisons.
int compare_divisors(const u64* a, const u64* b) { return (*a > *b) - (*a < *b); }

std::size_t divisor_sort_scratch_bytes(std::int32_t count) {
    if constexpr (small_code) return 0;  // the heap sort only: the radix sort's memory is not there
    return static_cast<std::size_t>(count) * sizeof(u64) + passes * digit_values * sizeof(std::uint32_t);
}

void sort_divisors(u64* list, std::int32_t count, void* scratch) {
    if (count < 2) return;
    if (!small_code && scratch != nullptr) radix_sort(list, count, scratch);
    else heap_sort(list, count);
}
