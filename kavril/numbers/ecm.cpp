// With AVX-512 (-march=native on processors that have it) GCC keeps the
// curves' spilled values in vector registers, whose moves to and from the
// general ones lie on the products' chains: this file's code does without.
// (First, so that the inline steps it includes are built the same way.)
#if !defined(__clang__) && defined(__GNUC__) && defined(__x86_64__)
#pragma GCC target("no-avx512f")
#endif

#include "kavril/numbers/ecm.h"

#include <bit>
#include <iterator>
#include <utility>

#include "kavril/numbers/binary_gcd.h"
#include "kavril/numbers/build_target.h"
#include "kavril/numbers/ecm_curves.h"
#include "kavril/numbers/montgomery.h"

namespace {

using montgomery::add;
using montgomery::modulus;
using montgomery::mul;
using montgomery::sub;
using montgomery::u64;

// Stage 2 steps by D (210, or 90 for the smallest plan): the baby steps are
// the odd j below D / 2 prime to D, and a prime q above D / 2 is met as
// q = i D +- j. D / 2 is odd, so that the walk over the odd multiples of Q
// that gives the baby steps ends on (D / 2) Q, whose double is the giant step.
constexpr int max_babies = 24;  // for D = 210

// The bounds of one kind of curve.
struct bounds {
    int bits;  // for n below 2^bits
    std::uint32_t b1, b2;
    int step;  // D
};
// The plans by the size of n, for its smaller factor of up to half its
// bits, and on hosts a small one for the first curve, for the small factors
// that most numbers have (a hard semiprime loses little by it); above 2^58
// the second curve (the first pair) takes a plan between the first's and
// the size's, for the factors of middle size that the first one missed. The 16-bit build, for the sake of
// its bytes, has no plan of its own for numbers above 2^58 (and takes more
// curves for them) and no first plan.
struct bounds_list {
    bounds sizes[6];
    int count;
    int first;   // the first curve's plan, or -1 for the size's own
    int second;  // the second's (the first pair's) above 2^58
};
constexpr bounds_list bounds_by_size =
    small_code ? bounds_list{{{44, 27, 1500, 210}, {52, 85, 4000, 210}, {64, 85, 5000, 210}}, 3, -1, -1}
               : bounds_list{{{44, 27, 1500, 210}, {52, 35, 2000, 210}, {58, 85, 5000, 210}, {64, 200, 10000, 210},
                              {0, 45, 1000, 90}, {0, 150, 8000, 210}},
                             4,
                             4,
                             5};
constexpr int plan_count = bounds_by_size.count;
constexpr int table_count = bounds_by_size.first < 0 ? plan_count : plan_count + 2;

constexpr bool prime_below_2_16(std::uint32_t q) {
    if (q < 2) return false;
    for (std::uint32_t d = 2; d * d <= q; ++d)
        if (q % d == 0) return false;
    return true;
}

constexpr int gcd_of(int a, int b) { return b == 0 ? a : gcd_of(b, a % b); }

// The baby steps for D into `babies`; their number.
constexpr int babies_of(int step, std::uint8_t* babies) {
    int count = 0;
    for (int j = 1; j < step / 2; j += 2)
        if (gcd_of(j, step) == 1) babies[count++] = static_cast<std::uint8_t>(j);
    return count;
}

constexpr int max_giants_of_all() {
    int most = 0;
    for (int i = 0; i < table_count; ++i) {
        const bounds& b = bounds_by_size.sizes[i];
        if (static_cast<int>(b.b2) / b.step + 1 > most) most = b.b2 / b.step + 1;
    }
    return most;
}
constexpr int max_giants = max_giants_of_all();

// Stage 1 meets every prime power up to B1 and every prime up to D / 2,
// which stage 2 does not meet; stage 2 every prime above both, up to B2.
constexpr std::uint32_t stage_1_top(const bounds& b) {
    const std::uint32_t half = b.step / 2;
    return b.b1 > half ? b.b1 : half;
}

// The product of stage 1's prime powers into `words` (little end first); its word count.
constexpr int stage_1_scalar(const bounds& b, std::uint32_t* words) {
    int count = 1;
    words[0] = 1;
    for (std::uint32_t q = 2; q <= stage_1_top(b); ++q) {
        if (!prime_below_2_16(q)) continue;
        std::uint32_t power = q;
        while (power * q <= b.b1) power *= q;
        std::uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t v = static_cast<std::uint64_t>(words[i]) * power + carry;
            words[i] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) words[count++] = static_cast<std::uint32_t>(carry);
    }
    return count;
}

// Per giant step i from 1, the baby steps j (bit k: baby k) for which
// i D - j or i D + j is a prime of stage 2; the number of giant steps.
constexpr int stage_2_pairs(const bounds& b, std::uint32_t* pairs) {
    std::uint8_t babies[max_babies] = {};
    const int baby_count = babies_of(b.step, babies);
    int giants = 0;
    for (std::uint32_t q = stage_1_top(b) + 1; q <= b.b2; ++q) {
        if (!prime_below_2_16(q)) continue;
        const int i = static_cast<int>((q + b.step / 2) / b.step);
        const std::uint32_t j = q > static_cast<std::uint32_t>(i * b.step) ? q - i * b.step : i * b.step - q;
        for (int k = 0; k < baby_count; ++k)
            if (babies[k] == j) pairs[i - 1] |= 1u << k;
        if (i > giants) giants = i;
    }
    return giants;
}

constexpr int words_of_all_plans() {
    int total = 0;
    for (int i = 0; i < table_count; ++i) {
        std::uint32_t words[32] = {};
        total += stage_1_scalar(bounds_by_size.sizes[i], words);
    }
    return total;
}

constexpr int giants_of_all_plans() {
    int total = 0;
    for (int i = 0; i < table_count; ++i) {
        std::uint32_t pairs[max_giants] = {};
        total += stage_2_pairs(bounds_by_size.sizes[i], pairs);
    }
    return total;
}

// Every plan's scalar and pairs, prepared by the compiler, end to end.
struct plan_tables {
    std::uint32_t words[words_of_all_plans()];
    std::uint32_t pairs[giants_of_all_plans()];
    struct {
        std::int16_t bits, first_word, scalar_bits, first_pair, giants, step;
    } plans[table_count];
};

constexpr plan_tables make_plan_tables() {
    plan_tables t{};
    int words = 0, pairs = 0;
    for (int i = 0; i < table_count; ++i) {
        const bounds& b = bounds_by_size.sizes[i];
        std::uint32_t scalar[32] = {}, pair_masks[max_giants] = {};
        const int count = stage_1_scalar(b, scalar);
        const int giants = stage_2_pairs(b, pair_masks);
        for (int k = 0; k < count; ++k) t.words[words + k] = scalar[k];
        for (int k = 0; k < giants; ++k) t.pairs[pairs + k] = pair_masks[k];
        auto& plan = t.plans[i];
        plan.bits = static_cast<std::int16_t>(b.bits);
        plan.first_word = static_cast<std::int16_t>(words);
        plan.scalar_bits = static_cast<std::int16_t>(32 * count - std::countl_zero(scalar[count - 1]));
        plan.first_pair = static_cast<std::int16_t>(pairs);
        plan.giants = static_cast<std::int16_t>(giants);
        plan.step = static_cast<std::int16_t>(b.step);
        words += count;
        pairs += giants;
    }
    return t;
}

constexpr plan_tables tables = make_plan_tables();

// The baby steps of the two steps D, 210 and 90 (the 16-bit build's plans
// all have 210).
struct baby_steps {
    std::uint8_t j[max_babies];
    int count;
};
constexpr baby_steps babies_for(int step) {
    baby_steps b{};
    b.count = babies_of(step, b.j);
    return b;
}
constexpr baby_steps babies_210 = babies_for(210), babies_90 = babies_for(90);
static_assert(babies_210.count == max_babies);
constexpr int max_odd_multiples = (210 / 2 - 1) / 2 + 1;
constexpr bool plans_step_by_210_or_90() {
    for (const auto& b : bounds_by_size.sizes)
        if (b.step != 0 && b.step != 210 && (b.step != 90 || small_code)) return false;
    return true;
}
static_assert(plans_step_by_210_or_90());

// One plan as the curves use it.
struct plan {
    const std::uint32_t* scalar;  // little end first
    int scalar_bits;
    const std::uint32_t* pairs;  // for giant steps 1 to `giants`
    int giants;
    int step;
    const std::uint8_t* babies;
    int baby_count;
};

struct point {
    u64 x, z;
};

// Swaps a and b when `swap`: word by word without a branch on hosts, by
// one branch in the 16-bit build.
NUMBERS_HOT void swap_if(bool swap, point& a, point& b) {
    if constexpr (small_code) {
        if (swap) std::swap(a, b);
        return;
    }
    montgomery::swap_if(swap, a.x, b.x);
    montgomery::swap_if(swap, a.z, b.z);
}

// The curve steps take the arithmetic's form M: the exact one, or a faster
// one for smaller n (montgomery.h); their sums and differences only ever
// feed products, as those forms need.
template <class M>
NUMBERS_HOT point doubled(const M& m, point p, u64 a24) {
    const u64 s = add(m, p.x, p.z), d = sub(m, p.x, p.z);
    const u64 ss = mul(m, s, s), dd = mul(m, d, d);
    const u64 t = sub(m, ss, dd);
    return {mul(m, ss, dd), mul(m, t, add(m, dd, mul(m, a24, t)))};
}

// p + q from p - q.
template <class M>
NUMBERS_HOT point sum(const M& m, point p, point q, point difference) {
    const u64 u = mul(m, sub(m, p.x, p.z), add(m, q.x, q.z));
    const u64 v = mul(m, add(m, p.x, p.z), sub(m, q.x, q.z));
    const u64 a = add(m, u, v), b = sub(m, u, v);
    return {mul(m, difference.z, mul(m, a, a)), mul(m, difference.x, mul(m, b, b))};
}

// The same when p - q has z = 1: a multiplication less (on hosts; the
// 16-bit build keeps one copy of the code).
template <class M>
NUMBERS_HOT point sum_from_affine(const M& m, point p, point q, u64 difference_x) {
    if constexpr (small_code) return sum(m, p, q, {difference_x, exact_of(m).one});
    const u64 u = mul(m, sub(m, p.x, p.z), add(m, q.x, q.z));
    const u64 v = mul(m, add(m, p.x, p.z), sub(m, q.x, q.z));
    const u64 a = add(m, u, v), b = sub(m, u, v);
    return {mul(m, a, a), mul(m, difference_x, mul(m, b, b))};
}

// One step of the ladder for every lane: r0 = 2 r0 and r1 = r1 + r0 (from
// r1 - r0 = x0), level by level across the lanes, so that the lanes'
// independent products stand next to each other for the processor (lane
// after lane, the second's wait behind the first's long chain).
template <int lanes, class M>
NUMBERS_HOT void ladder_steps(const M& m, point* r0, point* r1, const u64* x0, const u64* a24) {
    u64 s[lanes], d[lanes], ss[lanes], dd[lanes], u[lanes], v[lanes];
    for (int l = 0; l < lanes; ++l) {
        s[l] = add(m, r0[l].x, r0[l].z);
        d[l] = sub(m, r0[l].x, r0[l].z);
    }
    for (int l = 0; l < lanes; ++l) {
        ss[l] = mul(m, s[l], s[l]);
        dd[l] = mul(m, d[l], d[l]);
        u[l] = mul(m, sub(m, r1[l].x, r1[l].z), s[l]);
        v[l] = mul(m, add(m, r1[l].x, r1[l].z), d[l]);
    }
    u64 t[lanes], at[lanes], aa[lanes], bb[lanes];
    for (int l = 0; l < lanes; ++l) {
        t[l] = sub(m, ss[l], dd[l]);
        r0[l].x = mul(m, ss[l], dd[l]);
        at[l] = mul(m, a24[l], t[l]);
        const u64 a = add(m, u[l], v[l]), b = sub(m, u[l], v[l]);
        aa[l] = mul(m, a, a);
        bb[l] = mul(m, b, b);
    }
    for (int l = 0; l < lanes; ++l) {
        r0[l].z = mul(m, t[l], add(m, dd[l], at[l]));
        r1[l] = {aa[l], mul(m, x0[l], bb[l])};
    }
}

// k sums p + q from p - q, level by level in the same way.
template <int k, class M>
NUMBERS_HOT void sums(const M& m, const point (&p)[k], const point (&q)[k], const point (&difference)[k], point (&out)[k]) {
    u64 u[k], v[k];
    for (int i = 0; i < k; ++i) {
        u[i] = mul(m, sub(m, p[i].x, p[i].z), add(m, q[i].x, q[i].z));
        v[i] = mul(m, add(m, p[i].x, p[i].z), sub(m, q[i].x, q[i].z));
    }
    u64 aa[k], bb[k];
    for (int i = 0; i < k; ++i) {
        const u64 a = add(m, u[i], v[i]), b = sub(m, u[i], v[i]);
        aa[i] = mul(m, a, a);
        bb[i] = mul(m, b, b);
    }
    for (int i = 0; i < k; ++i) out[i] = {mul(m, difference[i].z, aa[i]), mul(m, difference[i].x, bb[i])};
}

// The inverse of a (Montgomery form) in Montgomery form, or 0 with the
// common factor in `shared` when a has none.
u64 inverse(const modulus& m, u64 a, u64& shared) {
    u64 r0 = m.n, r1 = a, t0 = 0, t1 = 1;
    bool negative = false;  // the sign of t1; t0 has the other
    while (r1 != 0) {
        const u64 q = r0 / r1;
        const u64 r2 = r0 - q * r1, t2 = t0 + q * t1;
        r0 = r1, r1 = r2, t0 = t1, t1 = t2;
        negative = !negative;
    }
    shared = r0;
    if (r0 != 1) return 0;
    const u64 plain = negative ? t0 : m.n - t0;  // a^-1 R^-1
    return mul(m, mul(m, plain, m.r2), m.r2);
}

// Stage 2's chains of steps and products: two on hosts, whose processors
// overlap them, one in the 16-bit build.
constexpr int chains = small_code ? 1 : 2;
// Curves run one or (on hosts) two at a time.
constexpr int max_lanes = small_code ? 1 : 2;
static_assert(max_giants >= 4);

// Replaces each of `values` by its inverse, with one inversion for all;
// false with the factor in `shared` (which may be n) when one of them has
// a factor in common with n.
template <class M>
bool invert_all(const M& m, u64* values, int count, u64& shared) {
    // The products run in `chains` interleaved chains, so that the
    // processor overlaps their multiplications.
    u64 prefix[max_lanes * (max_babies + max_giants)];
    u64 product[chains];
    for (u64& p : product) p = exact_of(m).one;
    for (int i = 0; i < count; ++i) {
        prefix[i] = product[i % chains];
        product[i % chains] = mul(m, product[i % chains], values[i]);
    }
    u64 all = product[0];
    for (int c = 1; c < chains; ++c) all = mul(m, all, product[c]);
    u64 inverses[chains];
    inverses[0] = inverse(exact_of(m), reduced(m, all), shared);
    if (inverses[0] == 0) return false;
    if constexpr (chains == 2) {
        inverses[1] = mul(m, inverses[0], product[0]);
        inverses[0] = mul(m, inverses[0], product[1]);
    }
    for (int i = count - 1; i >= 0; --i) {
        u64& inv = inverses[i % chains];
        const u64 value_inverse = mul(m, inv, prefix[i]);
        inv = mul(m, inv, values[i]);
        values[i] = value_inverse;
    }
    return true;
}

// x / 2^times modulo n: halving x is adding n first when x is odd.
u64 halved(const modulus& m, u64 x, int times) {
    for (int i = 0; i < times; ++i) x = (x >> 1) + ((x & 1) != 0 ? (m.n >> 1) + 1 : 0);
    return x;
}

// The curves after the first take the listed ones from this sigma on.
constexpr u64 first_listed_sigma = 6;

// v in Montgomery form.
u64 signed_form(const modulus& m, std::int64_t v) {
    const u64 magnitude = montgomery::to_form(m, v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v));
    return v < 0 ? sub(m, 0, magnitude) : magnitude;
}

// GCC's block vectoriser, given AVX and a tuning that rates it cheap
// (-march=native on some processors), packs the lanes' values into vector
// registers and back around every product, a sixth slower than scalar
// code; the curves keep each lane's values in general registers.
#if !defined(__clang__) && defined(__GNUC__) && defined(__x86_64__)
#define LANES_IN_SCALARS [[gnu::optimize("no-tree-slp-vectorize")]]
#else
#define LANES_IN_SCALARS
#endif

// `lanes` curves at once, of sigma, sigma + 1, ...: their steps interleave,
// so that the processor overlaps the multiplications of one curve with
// those of the other instead of waiting for each result (two curves take
// about 1.4 times the time of one on hosts). A factor from any of them, 1
// when none found one (or one found n at once), 0 when `progress` stopped
// them (asked every 64 bits of stage 1, the last just before stage 2, so
// that a key is answered soon on a slow machine too). The curves are set
// up in exact arithmetic, whose values every form takes.
template <int lanes, class M>
LANES_IN_SCALARS u64 curves_at_once(const M& arithmetic, const plan& bounds, u64 sigma, work_progress progress, void* context) {
    const modulus& m = exact_of(arithmetic);
    u64 x0[lanes], a24[lanes];
    u64 shared = 1;
    if (!small_code && lanes == 1 && sigma == 2) {
        // sigma = 2 gives u = -1, v = 8: x0 = -1 / 2^9 and (A + 2) / 4 =
        // -3645 / 2^7, whose denominators are powers of 2, so that the
        // curve needs no inversion (a curve as good as any other).
        x0[0] = sub(m, 0, halved(m, m.one, 9));
        a24[0] = sub(m, 0, halved(m, montgomery::to_form(m, 3645), 7));
    } else {
        // Suyama's curve: u = sigma^2 - 5, v = 4 sigma, x0 = u^3 / v^3 and
        // (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v), with one inversion
        // of 16 u^3 v^4 for all the curves.
        u64 x0_numerator[lanes], a24_numerator[lanes], denominator[lanes];
        const u64 four = add(m, add(m, m.one, m.one), add(m, m.one, m.one));
        for (int l = 0; l < lanes; ++l) {
            if constexpr (!small_code) {
                // The listed curves first (ecm_curves.h): x0 = a / b and
                // (A + 2) / 4 = c / d, over the same denominator b d.
                const u64 index = sigma + l - first_listed_sigma;
                if (sigma >= first_listed_sigma && index < std::size(torsion_16_curves)) {
                    const listed_curve& c = torsion_16_curves[index];
                    const u64 b = montgomery::to_form(m, c.x0_denominator);
                    const u64 d = montgomery::to_form(m, c.a24_denominator);
                    x0_numerator[l] = mul(m, signed_form(m, c.x0_numerator), d);
                    a24_numerator[l] = mul(m, signed_form(m, c.a24_numerator), b);
                    denominator[l] = mul(m, b, d);
                    continue;
                }
            }
            const u64 s = montgomery::to_form(m, sigma + l);
            const u64 u = sub(m, mul(m, s, s), add(m, four, m.one));
            const u64 v = mul(m, four, s);
            const u64 u3 = mul(m, mul(m, u, u), u), v3 = mul(m, mul(m, v, v), v);
            const u64 t = mul(m, mul(m, mul(m, four, four), u3), v);
            const u64 vu = sub(m, v, u);
            x0_numerator[l] = mul(m, u3, t);
            a24_numerator[l] = mul(m, mul(m, mul(m, mul(m, vu, vu), vu), add(m, add(m, u, add(m, u, u)), v)), v3);
            denominator[l] = mul(m, t, v3);
        }
        if (!invert_all(m, denominator, lanes, shared)) return shared == m.n ? 1 : shared;
        for (int l = 0; l < lanes; ++l) {
            x0[l] = mul(m, x0_numerator[l], denominator[l]);
            a24[l] = mul(m, a24_numerator[l], denominator[l]);
        }
    }

    // Stage 1: the ladder along the bits of the scalar.
    point r0[lanes], r1[lanes];
    for (int l = 0; l < lanes; ++l) {
        r0[l] = {x0[l], m.one};
        r1[l] = doubled(arithmetic, r0[l], a24[l]);
    }
    // On hosts the swap back after a bit waits for the next one's: a
    // single swap when the two bits differ.
    bool swapped = false;
    for (int bit = bounds.scalar_bits - 2; bit >= 0; --bit) {
        if (bit % 64 == 0 && progress != nullptr && !progress(m.n, context)) return 0;
        // On a 1 the roles of r0 and r1 swap: r0 = r0 + r1, r1 = 2 r1.
        const bool one = (bounds.scalar[bit / 32] >> (bit % 32)) & 1;
        if constexpr (small_code) {
            swap_if(one, r0[0], r1[0]);
            r1[0] = sum_from_affine(arithmetic, r1[0], r0[0], x0[0]);
            r0[0] = doubled(arithmetic, r0[0], a24[0]);
            swap_if(one, r0[0], r1[0]);
        } else {
            for (int l = 0; l < lanes; ++l) swap_if(one != swapped, r0[l], r1[l]);
            ladder_steps<lanes>(arithmetic, r0, r1, x0, a24);
        }
        swapped = one;
    }
    if constexpr (!small_code)
        for (int l = 0; l < lanes; ++l) swap_if(swapped, r0[l], r1[l]);

    // Stage 1 alone finds more than half of the factors: a look before
    // stage 2's set-up, which would find them only at its inversion (on
    // hosts; the 16-bit build saves the bytes).
    // Most curves find nothing: one GCD of the lanes' product first, a
    // lane's own only when that shares a factor (then one of them does).
    if constexpr (!small_code) {
        u64 all_z = r0[0].z;
        for (int l = 1; l < lanes; ++l) all_z = mul(arithmetic, all_z, r0[l].z);
        if (binary_gcd(all_z, m.n) != 1)
            for (int l = 0; l < lanes; ++l)
                if (const u64 g = binary_gcd(r0[l].z, m.n); g != 1) return g == m.n ? 1 : g;
    }

    // Stage 2: the baby steps j Q and the giant steps i D Q, all brought
    // to z = 1 with one inversion.
    // (The 16-bit build's plans all step by 210.)
    const int step = small_code ? 210 : bounds.step;
    const int baby_count = small_code ? babies_210.count : bounds.baby_count;
    const std::uint8_t* const baby_j = small_code ? babies_210.j : bounds.babies;
    const int count = baby_count + bounds.giants;
    point steps[lanes][max_babies + max_giants];  // the babies, then the giants
    // The odd multiples of Q up to (D / 2) Q that the baby steps and the
    // giant step need; each sum needs the difference of its two points.
    point odd[lanes][max_odd_multiples];
    const int last_odd = (step / 2 - 1) / 2;  // (D / 2) Q
    if constexpr (small_code) {
        // All of them, by steps of 2Q.
        const point two_q = doubled(arithmetic, r0[0], a24[0]);
        odd[0][0] = r0[0];
        odd[0][1] = sum(arithmetic, two_q, r0[0], r0[0]);
        for (int k = 2; k <= last_odd; ++k) odd[0][k] = sum(arithmetic, odd[0][k - 1], two_q, odd[0][k - 2]);
    } else {
        // D is a multiple of 6, so the baby steps are j = 6k +- 1: two chains
        // by steps of 6Q, j Q = (j - 6) Q + 6Q from (j - 12) Q; then
        // (D / 2) Q = (D / 2 - 2) Q + 2Q.
        static_assert(210 % 6 == 0 && 90 % 6 == 0);
        point two_q[lanes], six_q[lanes];
        for (int l = 0; l < lanes; ++l) {
            two_q[l] = doubled(arithmetic, r0[l], a24[l]);
            const point three_q = sum(arithmetic, two_q[l], r0[l], r0[l]);
            six_q[l] = doubled(arithmetic, three_q, a24[l]);
            odd[l][0] = r0[l];
            odd[l][2] = sum(arithmetic, three_q, two_q[l], r0[l]);      // 5Q
            odd[l][3] = sum(arithmetic, six_q[l], r0[l], odd[l][2]);  // 7Q
        }
        for (int j = 11; j + 2 < step / 2; j += 6) {
            // j Q and (j + 2) Q of every lane at once.
            point p[2 * lanes], q[2 * lanes], difference[2 * lanes], out[2 * lanes];
            for (int l = 0; l < lanes; ++l) {
                p[2 * l] = odd[l][(j - 6) / 2];
                difference[2 * l] = odd[l][(j - 12 < 0 ? 12 - j : j - 12) / 2];
                p[2 * l + 1] = odd[l][(j - 4) / 2];
                difference[2 * l + 1] = odd[l][(j - 10) / 2];
                q[2 * l] = q[2 * l + 1] = six_q[l];
            }
            sums<2 * lanes>(arithmetic, p, q, difference, out);
            for (int l = 0; l < lanes; ++l) {
                odd[l][j / 2] = out[2 * l];
                odd[l][(j + 2) / 2] = out[2 * l + 1];
            }
        }
        for (int l = 0; l < lanes; ++l)
            odd[l][last_odd] = sum(arithmetic, odd[l][last_odd - 1], two_q[l], odd[l][last_odd - 2]);
    }
    // The giant steps D Q, 2 D Q, ..., the same way.
    for (int l = 0; l < lanes; ++l) {
        for (int b = 0; b < baby_count; ++b) steps[l][b] = odd[l][baby_j[b] / 2];
        point* const giant = steps[l] + baby_count;
        giant[0] = doubled(arithmetic, odd[l][last_odd], a24[l]);
        giant[1] = doubled(arithmetic, giant[0], a24[l]);
        if constexpr (chains == 2) {
            giant[2] = sum(arithmetic, giant[1], giant[0], giant[0]);
            giant[3] = doubled(arithmetic, giant[1], a24[l]);
        }
    }
    if constexpr (chains == 1) {
        point* const giant = steps[0] + baby_count;
        for (int i = 2; i < bounds.giants; ++i) giant[i] = sum(arithmetic, giant[i - 1], giant[0], giant[i - 2]);
    } else {
        // Giant steps i and i + 1 of every lane at once (i + 1 needs i - 1
        // and i - 3, not i), and a last one alone.
        int i = 2 * chains;
        for (; i + 1 < bounds.giants; i += 2) {
            point p[2 * lanes], q[2 * lanes], difference[2 * lanes], out[2 * lanes];
            for (int l = 0; l < lanes; ++l)
                for (int k = 0; k < 2; ++k) {
                    const point* const giant = steps[l] + baby_count;
                    p[2 * l + k] = giant[i + k - chains];
                    q[2 * l + k] = giant[chains - 1];
                    difference[2 * l + k] = giant[i + k - 2 * chains];
                }
            sums<2 * lanes>(arithmetic, p, q, difference, out);
            for (int l = 0; l < lanes; ++l)
                for (int k = 0; k < 2; ++k) steps[l][baby_count + i + k] = out[2 * l + k];
        }
        for (; i < bounds.giants; ++i)
            for (int l = 0; l < lanes; ++l) {
                point* const giant = steps[l] + baby_count;
                giant[i] = sum(arithmetic, giant[i - chains], giant[chains - 1], giant[i - 2 * chains]);
            }
    }
    u64 z_inverse[lanes * (max_babies + max_giants)];
    for (int l = 0; l < lanes; ++l)
        for (int i = 0; i < count; ++i) z_inverse[l * count + i] = steps[l][i].z;
    if (!invert_all(arithmetic, z_inverse, lanes * count, shared)) return shared == m.n ? 1 : shared;
    for (int l = 0; l < lanes; ++l)
        for (int i = 0; i < count; ++i) steps[l][i].x = mul(arithmetic, steps[l][i].x, z_inverse[l * count + i]);

    // The product of x(i D Q) - x(j Q) over the pairs, in four products in
    // all so that the multiplications overlap instead of each waiting for
    // the last.
    constexpr int products = 4 / lanes;
    u64 product[lanes][products];
    for (auto& lane : product)
        for (u64& p : lane) p = m.one;
    int next = 0;
    for (int i = 1; i <= bounds.giants; ++i) {
        for (std::uint32_t mask = bounds.pairs[i - 1]; mask != 0; mask &= mask - 1) {
            const int b = std::countr_zero(mask);
#pragma GCC unroll 2
            for (int l = 0; l < lanes; ++l) {
                const u64 difference = sub(arithmetic, steps[l][baby_count + i - 1].x, steps[l][b].x);
                if constexpr (small_code) {
                    product[l][next] = mul(arithmetic, product[l][next], difference);
                } else {
                    // The products take turns by rotating, so that each is
                    // at a fixed place and stays in a register (a varying
                    // index sends each through memory and back).
                    product[l][0] = mul(arithmetic, product[l][0], difference);
                    for (int k = 1; k < products; ++k) std::swap(product[l][k - 1], product[l][k]);
                }
            }
            next = (next + 1) % products;
        }
    }
    u64 all[lanes];
    for (int l = 0; l < lanes; ++l) {
        all[l] = product[l][0];
        for (int k = 1; k < products; ++k) all[l] = mul(arithmetic, all[l], product[l][k]);
    }
    // The same: one GCD for both lanes first.
    if constexpr (lanes == 2)
        if (binary_gcd(mul(arithmetic, all[0], all[1]), m.n) == 1) return 1;
    for (int l = 0; l < lanes; ++l)
        if (const u64 g = binary_gcd(all[l], m.n); g != 1 && g != m.n) return g;
    return 1;
}

}  // namespace

#ifdef ECM_COUNT
u64 ecm_curves = 0;
#endif

namespace {

// Curve after curve until one splits n, in the arithmetic form M.
template <class M>
u64 curves_until_split(const M& arithmetic, work_progress progress, void* context) {
    const u64 n = exact_of(arithmetic).n;
    const int bits = 64 - std::countl_zero(n);
    int top = 0;
    while (top < plan_count - 1 && bits > tables.plans[top].bits) ++top;
    int chosen = bounds_by_size.first >= 0 ? bounds_by_size.first : top;
    // Hosts start with sigma = 2, which needs no inversion (see curves_at_once).
    const u64 first_sigma = small_code ? 6 : 2;
    for (u64 sigma = first_sigma;; sigma = !small_code && sigma == 2 ? 6 : sigma + 1) {
        const bool first = sigma == first_sigma;
        const auto& p = tables.plans[chosen];
        const baby_steps& babies = small_code || p.step == 210 ? babies_210 : babies_90;
        const plan bounds{tables.words + p.first_word,
                          p.scalar_bits,
                          tables.pairs + p.first_pair,
                          p.giants,
                          p.step,
                          babies.j,
                          babies.count};
        if (progress != nullptr && !progress(n, context)) return 0;
        // After the first curve two at a time (on hosts).
        const bool pair = !small_code && !first;
#ifdef ECM_COUNT
        ecm_curves += 1 + pair;
#endif
        const u64 f = pair ? curves_at_once<2>(arithmetic, bounds, sigma, progress, context)
                           : curves_at_once<1>(arithmetic, bounds, sigma, progress, context);
        if (f != 1 && f != n) return f;
        sigma += pair;
        chosen = first && !small_code && top == 3 ? bounds_by_size.second : top;
    }
}

}  // namespace

u64 ecm_factor(u64 n, work_progress progress, void* context) {
    return montgomery::in_fastest_form(montgomery::make(n), [&](const auto& arithmetic) {
        return curves_until_split(arithmetic, progress, context);
    });
}
