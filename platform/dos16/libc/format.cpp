/*
 * Formats printf-style text into a caller's buffer. The main loop parses a conversion into a spec,
 * fetches its argument by the length modifier and passes both on to the integer, float or plain
 * text path. All output goes through one sink, which counts characters that no longer fit. A
 * floating value is split into mantissa and binary exponent, expanded to its decimal digits with
 * big-integer arithmetic, rounded once in decimal, and only then laid out in fixed or exponent
 * form.
 */
#include "platform/dos16/libc/format.h"

namespace dos16::libc {

namespace {

// 32-bit quotient of a 64-bit value whose high word is below the divisor.
inline std::uint32_t divide_step(std::uint32_t high, std::uint32_t low, std::uint32_t divisor, std::uint32_t& rest) {
#if defined(__i386__)
    // divl raises a divide error when the quotient needs more than 32 bits; a high word below the
    // divisor rules that out.
    std::uint32_t q;
    asm("divl %4" : "=a"(q), "=d"(rest) : "a"(low), "d"(high), "rm"(divisor));
    return q;
#else
    const std::uint64_t n = static_cast<std::uint64_t>(high) << 32 | low;
    rest = static_cast<std::uint32_t>(n % divisor);
    return static_cast<std::uint32_t>(n / divisor);
#endif
}

}  // namespace

// Long division in two 32-bit digits. The first step starts from 0 and the second from a
// remainder, both below the divisor as divide_step requires. For 4294967301 / 10 the high word 1
// gives 0 rest 1, then the low word gives 429496730 rest 1.
std::uint32_t divide_small(std::uint64_t& value, std::uint32_t divisor) {
    std::uint32_t rest;
    const std::uint32_t high = divide_step(0, static_cast<std::uint32_t>(value >> 32), divisor, rest);
    const std::uint32_t low = divide_step(rest, static_cast<std::uint32_t>(value), divisor, rest);
    value = static_cast<std::uint64_t>(high) << 32 | low;
    return rest;
}

namespace {

struct sink {
    char* out;
    std::size_t size;
    std::size_t length = 0;
    void put(char c) {
        // Keeps the last byte for the NUL. With size 0 the test never holds, so out is not
        // touched, but length still grows to the full result.
        if (length + 1 < size) out[length] = c;
        ++length;
    }
    void put(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) put(s[i]);
    }
    void pad(char c, int n) {
        for (; n > 0; --n) put(c);
    }
};

struct spec {
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    int width = 0;
    // -1 means none given, which differs from 0: an integer zero with precision 0 prints no
    // digits.
    int precision = -1;
    char length = 0;  // 'H' for hh, 'h', 'l', 'q' for ll, 'L', 'j', 'z', 't'
    char conversion = 0;
};

// Sign or prefix, then zeros, then the body, padded to the width.
void emit(sink& to, const spec& s, const char* prefix, int prefix_size, int zeros, const char* body, int body_size,
          bool zero_pad) {
    int total = prefix_size + zeros + body_size;
    int padding = s.width > total ? s.width - total : 0;
    if (!s.minus && !zero_pad) to.pad(' ', padding);
    to.put(prefix, static_cast<std::size_t>(prefix_size));
    // Zero padding goes after the sign, spaces before it: -42 gives -00042 with %06d, and three
    // spaces and -42 with %6d. A minus flag overrides the zero flag.
    if (!s.minus && zero_pad) to.pad('0', padding);
    to.pad('0', zeros);
    to.put(body, static_cast<std::size_t>(body_size));
    if (s.minus) to.pad(' ', padding);
}

void format_integer(sink& to, const spec& s, std::uint64_t magnitude, bool negative) {
    const char c = s.conversion;
    const std::uint32_t base = c == 'o' ? 8 : (c == 'x' || c == 'X' || c == 'p') ? 16 : 10;
    const char* digits = c == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Filled from the end, so the digits start at buffer + 24 - n. The longest case, 2^64 - 1 in
    // octal, takes 22 digits.
    char buffer[24];
    int n = 0;
    for (std::uint64_t v = magnitude; v != 0;) buffer[23 - n++] = digits[divide_small(v, base)];
    // The loop yields no digit for zero. With a precision given, the zeros computed below stand
    // in: %.3d prints 000 and %.0d nothing.
    if (s.precision < 0 && magnitude == 0) buffer[23 - n++] = '0';
    char prefix[2] = {0, 0};
    int prefix_size = 0;
    if (c == 'd' || c == 'i') {
        if (negative) prefix[prefix_size++] = '-';
        else if (s.plus) prefix[prefix_size++] = '+';
        else if (s.space) prefix[prefix_size++] = ' ';
    }
    int zeros = s.precision > n ? s.precision - n : 0;
    // In octal "#" asks for a leading 0, added only if the precision has not already supplied one:
    // 8 prints as 010, and 0 stays a single 0.
    if (s.hash && base == 8 && zeros == 0 && (n == 0 || buffer[24 - n] != '0')) zeros = 1;
    if (s.hash && base == 16 && magnitude != 0) {
        prefix[prefix_size++] = '0';
        prefix[prefix_size++] = c == 'X' ? 'X' : 'x';
    }
    // A given precision switches the zero flag off: 5 with %08.3d is five spaces and 005.
    emit(to, s, prefix, prefix_size, zeros, buffer + 24 - n, n, s.zero && s.precision < 0);
}

// ---- Exact decimal digits of a long double ------------------------------

// An unsigned integer of up to 100 32-bit words (3200 bits), least
// significant word first.
struct big {
    static constexpr int capacity = 100;
    std::uint32_t word[capacity];
    // Each operation leaves the top used word nonzero, so the number is zero exactly when used is
    // 0. Words from used upwards hold nothing meaningful.
    int used = 0;

    void set(std::uint64_t v) {
        used = 0;
        for (; v != 0; v >>= 32) word[used++] = static_cast<std::uint32_t>(v);
    }
    bool multiply(std::uint32_t factor) {
        std::uint32_t carry = 0;
        for (int i = 0; i < used; ++i) {
            // Cannot overflow: (2^32 - 1)^2 + 2^32 - 1 is still below 2^64.
            const std::uint64_t p = static_cast<std::uint64_t>(word[i]) * factor + carry;
            word[i] = static_cast<std::uint32_t>(p);
            carry = static_cast<std::uint32_t>(p >> 32);
        }
        if (carry == 0) return true;
        // The words are already multiplied here, so after false the number is spoilt and must be
        // dropped.
        if (used == capacity) return false;
        word[used++] = carry;
        return true;
    }
    bool shift_left(int bits) {
        const int words = bits / 32;
        bits %= 32;
        if (used == 0) return true;
        // Asks for one word beyond the whole-word shift, for the bits pushed out of the top word;
        // it is trimmed again below if it stays zero.
        if (used + words + 1 > capacity) return false;
        word[used] = 0;
        // Runs from the top down because the words move upwards within the same array. The test
        // for bits != 0 avoids a shift by 32, which is undefined.
        for (int i = used; i >= 0; --i) {
            std::uint32_t v = word[i] << bits;
            if (bits != 0 && i > 0) v |= word[i - 1] >> (32 - bits);
            word[i + words] = v;
        }
        for (int i = 0; i < words; ++i) word[i] = 0;
        used += words + 1;
        while (used > 0 && word[used - 1] == 0) --used;
        return true;
    }
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint32_t rest = 0;
        // Each remainder is below the divisor and becomes the high word of the next step, which
        // keeps divide_step's precondition.
        for (int i = used - 1; i >= 0; --i) word[i] = divide_step(rest, word[i], divisor, rest);
        while (used > 0 && word[used - 1] == 0) --used;
        return rest;
    }
};

// A value as decimal digits: 0.d1 d2 d3 ... x 10^point, no leading zero
// (no digits at all for zero).
struct decimal {
    // A full big of 3200 bits has at most 964 decimal digits, so it fits.
    static constexpr int capacity = 1000;
    char digit[capacity];
    int count = 0;
    int point = 0;
};

// The digits of m x 2^e, exactly where they fit.
bool exact_digits(std::uint64_t m, int e, decimal& d) {
    d.count = 0;
    d.point = 0;
    if (m == 0) return true;
    // Dropping trailing zero bits keeps the power of five small. 0.75 arrives as 3 x 2^62 with e =
    // -64 and becomes 3 with e = -2; then 3 x 5^2 = 75 with two fraction digits.
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    big b;
    b.set(m);
    int fraction_digits = 0;
    if (e >= 0) {
        if (!b.shift_left(e)) return false;
    } else {
        // m / 2^k = m x 5^k / 10^k
        for (int k = -e; k > 0;) {
            // 5^13 = 1220703125 is the largest power of five that fits 32 bits.
            const int step = k < 13 ? k : 13;
            std::uint32_t five = 1;
            for (int i = 0; i < step; ++i) five *= 5;
            if (!b.multiply(five)) return false;
            k -= step;
        }
        fraction_digits = -e;
    }
    // Nine digits at a time from the lowest, written from the end of the
    // buffer backwards, then moved to its start.
    int n = 0;
    while (b.used > 0) {
        // Every chunk but the last must give all nine digits, its leading zeros included:
        // 1000000005 yields 000000005 and then 1. The last stops when it runs out, so no leading
        // zero is stored.
        std::uint32_t chunk = b.divide(1000000000);
        const bool last = b.used == 0;
        for (int i = 0; i < 9 && (!last || chunk != 0); ++i) {
            if (n == decimal::capacity) return false;
            d.digit[decimal::capacity - 1 - n++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    d.count = n;
    for (int i = 0; i < n; ++i) d.digit[i] = d.digit[decimal::capacity - n + i];
    // Taken before the trailing zeros go, since dropping them does not move the point. 75 with two
    // fraction digits gives 0; 1/1024 has seven digits and ten fraction digits, which gives -3.
    d.point = n - fraction_digits;
    while (d.count > 0 && d.digit[d.count - 1] == '0') --d.count;
    return true;
}

struct parts {
    bool negative;
    bool infinite;
    bool nan;
    std::uint64_t mantissa;
    int exponent;  // value = mantissa x 2^exponent
};

// Reads the x87 80-bit format byte by byte: a 64-bit mantissa with an explicit integer bit, lowest
// byte first, then 15 exponent bits and the sign.
parts split(long double v) {
    unsigned char bytes[sizeof(long double)];
    __builtin_memcpy(bytes, &v, sizeof bytes);
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = m << 8 | bytes[i];
    const int top = bytes[8] | (bytes[9] & 0x7F) << 8;
    parts p{(bytes[9] & 0x80) != 0, false, false, m, 0};
    if (top == 0x7FFF) {
        // The shift drops the explicit integer bit; what remains is zero for an infinity and
        // nonzero for a NaN.
        if ((m << 1) == 0) p.infinite = true;
        else p.nan = true;
        return p;
    }
    // 16383 is the exponent bias, and 63 more makes the mantissa a whole number: 1.0 is 2^63 x
    // 2^-63. An exponent field of 0 (zero and denormals) has the scale of field 1.
    p.exponent = (top == 0 ? 1 : top) - 16383 - 63;
    return p;
}

// The digits of |v|: exact, or for the extreme ranges from a scaled value.
void digits_of(long double v, decimal& d) {
    const parts p = split(v);
    if (exact_digits(p.mantissa, p.exponent, d)) return;
    long double a = v < 0 ? -v : v;
    int shift = 0;
    // Brings the value to where exact_digits always has room, and keeps the powers of ten in
    // shift. 5e1000 takes ten divisions to about 5, with point 1; adding 1000 restores the size.
    // Each division may round, hence the inexact digits.
    while (a >= 1e100L) {
        a /= 1e100L;
        shift += 100;
    }
    while (a != 0 && a < 1e-100L) {
        a *= 1e100L;
        shift -= 100;
    }
    const parts q = split(a);
    exact_digits(q.mantissa, q.exponent, d);
    d.point += shift;
}

// Keeps the first `keep` digits (rounding the rest off, ties to even).
void round_to(decimal& d, int keep) {
    if (keep >= d.count) return;
    // The cut lies at least one place before the first digit, so the value is under half a unit
    // and becomes zero: 0.0004 with %.2f has point -3 and keep -1.
    if (keep < 0) {
        d.count = 0;
        return;
    }
    bool up = false;
    const char next = d.digit[keep];
    if (next > '5') up = true;
    else if (next == '5') {
        bool rest = false;
        for (int i = keep + 1; i < d.count; ++i) rest = rest || d.digit[i] != '0';
        // On an exact tie the last kept digit decides: with %.0f, 2.5 gives 2 and 3.5 gives 4.
        // With nothing kept it counts as an even 0, so 0.5 gives 0.
        const bool odd = keep > 0 && ((d.digit[keep - 1] - '0') & 1) != 0;
        up = rest || odd;
    }
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
        if (i >= 0) {
            ++d.digit[i];
        } else {
            // All kept digits were nines and are now zeros, so a 1 goes in front and the point
            // moves: 9.99 kept to two digits becomes 100 with point 2, that is 10.0.
            for (int j = d.count; j > 0; --j) d.digit[j] = d.digit[j - 1];
            d.digit[0] = '1';
            ++d.count;
            ++d.point;
        }
    }
    while (d.count > 0 && d.digit[d.count - 1] == '0') --d.count;
}

char digit_at(const decimal& d, int i) { return i >= 0 && i < d.count ? d.digit[i] : '0'; }

// The fixed form of the digits (no sign), one character at a time.
template <typename Put>
void fixed_body(const decimal& d, int precision, bool point, Put put) {
    if (d.point <= 0) put('0');
    for (int i = 0; i < d.point; ++i) put(digit_at(d, i));
    if (precision > 0 || point) put('.');
    for (int i = 0; i < precision; ++i) put(digit_at(d, d.point + i));
}

// The exponent form: one digit, the fraction, e and at least two digits.
template <typename Put>
void exponent_body(const decimal& d, int precision, bool point, bool upper, Put put) {
    put(digit_at(d, 0));
    if (precision > 0 || point) put('.');
    for (int i = 1; i <= precision; ++i) put(digit_at(d, i));
    // The digits stand for 0.d1d2..., so moving the point behind d1 lowers the exponent by one.
    // Zero has no digits and takes exponent 0.
    int x = d.count == 0 ? 0 : d.point - 1;
    put(upper ? 'E' : 'e');
    put(x < 0 ? '-' : '+');
    if (x < 0) x = -x;
    char e[6];
    int k = 0;
    do {
        e[k++] = static_cast<char>('0' + x % 10);
        x /= 10;
    } while (x != 0);
    // The digits are stored lowest first, so a zero added last is printed first: 5 becomes 05.
    if (k < 2) e[k++] = '0';
    while (k > 0) put(e[--k]);
}

int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void format_float(sink& to, spec s, long double v) {
    const parts p = split(v);
    const bool upper = s.conversion == 'F' || s.conversion == 'E' || s.conversion == 'G';
    char sign[1] = {0};
    int sign_size = 0;
    if (p.negative) sign[sign_size++] = '-';
    else if (s.plus) sign[sign_size++] = '+';
    else if (s.space) sign[sign_size++] = ' ';
    if (p.infinite || p.nan) {
        const char* word = p.nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        // The zero flag is not passed on, so infinities and NaNs are padded with spaces only.
        emit(to, s, sign, sign_size, 0, word, 3, false);
        return;
    }
    if (s.precision < 0) s.precision = 6;
    decimal d;
    digits_of(v, d);
    bool fixed = s.conversion == 'f' || s.conversion == 'F';
    int precision = s.precision;
    if (fixed) {
        round_to(d, d.point + precision);
    } else if (s.conversion == 'e' || s.conversion == 'E') {
        round_to(d, precision + 1);
    } else {
        // %g: the fixed form while the exponent lies from -4 to below the
        // number of significant digits; trailing zeros go unless "#".
        const int significant = precision == 0 ? 1 : precision;
        // Rounds before the form is chosen, because a carry can raise the exponent: 999999.5 with
        // %g rounds to 1 with point 7, so x = 6 is no longer below 6 and the result is 1e+06.
        round_to(d, significant);
        const int x = d.count == 0 ? 0 : d.point - 1;
        fixed = x < significant && x >= -4;
        // Counts the digits after the point: 123.456 has x = 2, so six significant digits leave 3.
        // Without "#" the clamp then cuts this to the digits really stored; for 100 that is 1 - 3,
        // raised to 0.
        precision = fixed ? significant - 1 - x : significant - 1;
        if (!s.hash) precision = clamp(fixed ? d.count - d.point : d.count - 1, 0, precision);
    }
    // The body is produced twice, first only counted and then written, since the padding before it
    // depends on its length. No buffer is needed, however large the precision.
    int n = 0;
    auto count = [&](char) { ++n; };
    auto write = [&](char c) { to.put(c); };
    if (fixed) fixed_body(d, precision, s.hash, count);
    else exponent_body(d, precision, s.hash, upper, count);
    const int total = sign_size + n;
    const int padding = s.width > total ? s.width - total : 0;
    const bool zero_pad = s.zero && !s.minus;
    if (!s.minus && !zero_pad) to.pad(' ', padding);
    to.put(sign, static_cast<std::size_t>(sign_size));
    if (zero_pad) to.pad('0', padding);
    if (fixed) fixed_body(d, precision, s.hash, write);
    else exponent_body(d, precision, s.hash, upper, write);
    if (s.minus) to.pad(' ', padding);
}

}  // namespace

int format(char* out, std::size_t size, const char* f, va_list args) {
    sink to{out, size};
    while (*f != 0) {
        if (*f != '%') {
            to.put(*f++);
            continue;
        }
        const char* start = f++;
        spec s;
        for (;; ++f) {
            if (*f == '-') s.minus = true;
            else if (*f == '+') s.plus = true;
            else if (*f == ' ') s.space = true;
            else if (*f == '#') s.hash = true;
            else if (*f == '0') s.zero = true;
            else break;
        }
        if (*f == '*') {
            s.width = va_arg(args, int);
            // A negative width from "*" means left alignment in its absolute value; a negative
            // precision further down counts as none given.
            if (s.width < 0) {
                s.minus = true;
                s.width = -s.width;
            }
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') s.width = s.width * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            s.precision = 0;
            if (*f == '*') {
                s.precision = va_arg(args, int);
                if (s.precision < 0) s.precision = -1;
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') s.precision = s.precision * 10 + (*f++ - '0');
            }
        }
        if (*f == 'h' || *f == 'l') {
            s.length = *f++;
            if (*f == s.length) {
                s.length = s.length == 'h' ? 'H' : 'q';
                ++f;
            }
        } else if (*f == 'L' || *f == 'j' || *f == 'z' || *f == 't' || *f == 'q') {
            s.length = *f++;
            if (s.length == 'j') s.length = 'q';
        }
        s.conversion = *f;
        // A text that ends inside a conversion must not be stepped over its NUL, or the loop would
        // run on past the end.
        if (*f != 0) ++f;
        switch (s.conversion) {
        case 'd':
        case 'i': {
            long long v;
            if (s.length == 'q') v = va_arg(args, long long);
            else if (s.length == 'l' || s.length == 'z' || s.length == 't') v = va_arg(args, long);
            else v = va_arg(args, int);
            // Arguments narrower than int arrive promoted, so they are fetched as int and cut down
            // here: 300 with %hhd prints 44.
            if (s.length == 'h') v = static_cast<short>(v);
            if (s.length == 'H') v = static_cast<signed char>(v);
            const bool negative = v < 0;
            // Negated as unsigned, because the most negative long long has no positive
            // counterpart; its magnitude comes out as 2^63.
            const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            format_integer(to, s, magnitude, negative);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long v;
            if (s.length == 'q') v = va_arg(args, unsigned long long);
            else if (s.length == 'l' || s.length == 'z' || s.length == 't') v = va_arg(args, unsigned long);
            else v = va_arg(args, unsigned);
            if (s.length == 'h') v = static_cast<unsigned short>(v);
            if (s.length == 'H') v = static_cast<unsigned char>(v);
            format_integer(to, s, v, false);
            break;
        }
        case 'p': {
            spec p = s;
            p.hash = true;
            format_integer(to, p, reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), false);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            emit(to, s, "", 0, 0, &c, 1, false);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) text = "(null)";
            int n = 0;
            while (text[n] != 0 && (s.precision < 0 || n < s.precision)) ++n;
            emit(to, s, "", 0, 0, text, n, false);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            // Widening a double to long double is exact, so both print through the same digits.
            format_float(to, s, s.length == 'L' ? va_arg(args, long double) : static_cast<long double>(va_arg(args, double)));
            break;
        case '%':
            to.put('%');
            break;
        case 'n':
            (void)va_arg(args, int*);
            break;
        default:
            to.put(start, static_cast<std::size_t>(f - start));
            break;
        }
    }
    // The NUL goes after the text, or into the last byte when the text was cut. The returned
    // length still counts what was cut.
    if (size > 0) out[to.length < size ? to.length : size - 1] = 0;
    return static_cast<int>(to.length);
}

}  // namespace dos16::libc
