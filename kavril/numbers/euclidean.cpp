#include "kavril/numbers/euclidean.h"

#include "kavril/numbers/montgomery.h"

namespace numbers {

namespace {

using montgomery::u128;
using montgomery::wide_product;

u128 plus(u128 x, std::uint64_t y) {
    const std::uint64_t low = x.low + y;
    return {x.high + (low < y ? 1 : 0), low};
}

}  // namespace

euclidean_quotient euclidean_divide(whole a, whole b) {
    std::uint64_t q = a.magnitude / b.magnitude;
    std::uint64_t r = a.magnitude % b.magnitude;
    // Truncation left a negative remainder -r: one more step of |b| below.
    // Then |b| >= 2, so q + 1 cannot wrap.
    if (a.negative && r != 0) {
        q += 1;
        r = b.magnitude - r;
    }
    return {make_whole(q, a.negative != b.negative), r};
}

bool multiplies_back(whole a, whole b, whole q, std::uint64_t r) {
    // q x b + r = a with every term moved to the side where it is not
    // negative: the sums of the magnitudes on the two sides must be equal.
    const u128 product = wide_product(q.magnitude, b.magnitude);
    const bool product_negative = q.negative != b.negative;
    u128 left = plus(product_negative ? u128{0, 0} : product, r);
    u128 right = product_negative ? product : u128{0, 0};
    if (a.negative) left = plus(left, a.magnitude);
    else right = plus(right, a.magnitude);
    return left.high == right.high && left.low == right.low;
}

bool least_common_multiple(std::uint64_t a, std::uint64_t b, std::uint64_t g, std::uint64_t& lcm) {
    if (a == 0 || b == 0 || g == 0) {
        lcm = 0;
        return true;
    }
    const u128 product = wide_product(a / g, b);
    if (product.high != 0) return false;
    lcm = product.low;
    return true;
}

}  // namespace numbers
