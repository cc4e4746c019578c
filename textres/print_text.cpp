/*
 * Formats printf-style texts with arguments whose types are known, so that a conversion is carried
 * out only on a value of its own kind. format_all drives the work: it copies plain runs to a sink,
 * has parse read each conversion, and passes a matching one to render_arg, which rebuilds it for
 * snprintf or, for strings, writes it directly. The sink is the console or a caller's buffer.
 * parse_conversions uses the same parse to list a text's kinds without printing.
 */
#include "textres/print_text.h"

#include <cstdio>
#include <cstring>

#include "console/output.h"
#include "platform/dos.h"
#include "textres/reader.h"

namespace textres {
namespace {

// Widths and precisions above this are not honoured (printed literally):
// no screen needs them, and they keep every field's size bounded.
constexpr int max_field = 999;

// -1 marks a width or precision that was not given, since 0 is a real precision: "%.0f" differs
// from "%f". `size` is what callers step by; parse makes it at least 1, so their loops move on.
struct conversion {
    std::size_t size = 0;  // characters it takes in the format
    bool percent = false;  // "%%"
    bool honoured = true;
    arg_kind kind = arg_kind::int16;
    char specifier = 0;
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    int width = -1;
    int precision = -1;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits of a width or precision at p[i]; false when the value is too large.
bool read_field(const char* p, const char* end, std::size_t& i, int& value) {
    value = 0;
    bool fits = true;
    while (p + i < end && is_digit(p[i])) {
        // Past max_field the value is no longer added to, so a long run of digits cannot overflow
        // the int, but `i` still moves past them all. No digits give 0, which is what "%.f" needs.
        if (fits) {
            value = value * 10 + (p[i] - '0');
            if (value > max_field) fits = false;
        }
        ++i;
    }
    return fits;
}

// The conversion that starts at p[0] == '%'. Unhonoured parts are still
// parsed to their end, so the whole conversion can be printed literally.
conversion parse(const char* p, const char* end) {
    conversion c;
    std::size_t i = 1;
    if (p + i < end && p[i] == '%') {
        c.percent = true;
        c.size = 2;
        return c;
    }
    // A leading 0 is taken here as a flag, so "%05d" has the zero flag and width 5. Repeated flags
    // fold into one bool each, which keeps the rebuilt directive short.
    for (; p + i < end; ++i) {
        const char f = p[i];
        if (f == '-') c.minus = true;
        else if (f == '+') c.plus = true;
        else if (f == ' ') c.space = true;
        else if (f == '#') c.hash = true;
        else if (f == '0') c.zero = true;
        else break;
    }
    if (p + i < end && p[i] == '*') {
        c.honoured = false;
        ++i;
    } else if (p + i < end && is_digit(p[i])) {
        if (!read_field(p, end, i, c.width)) c.honoured = false;
    }
    if (p + i < end && p[i] == '.') {
        ++i;
        c.precision = 0;
        if (p + i < end && p[i] == '*') {
            c.honoured = false;
            ++i;
        } else if (!read_field(p, end, i, c.precision)) {
            c.honoured = false;
        }
    }
    // Every C length modifier is recognised; only h, l and L are honoured.
    char length = 0;
    if (p + i < end) {
        const char m = p[i];
        if (m == 'h' || m == 'l') {
            length = m;
            ++i;
            if (p + i < end && p[i] == m) {
                c.honoured = false;
                ++i;
            }
        } else if (m == 'L') {
            length = m;
            ++i;
        } else if (m == 'j' || m == 'z' || m == 't' || m == 'q') {
            c.honoured = false;
            ++i;
        }
    }
    // The text ended before a specifier: "%-5" gives size 3, all of it printed literally.
    if (p + i >= end) {
        c.honoured = false;
        c.size = i;
        return c;
    }
    c.specifier = p[i];
    c.size = i + 1;
    switch (c.specifier) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
            if (length == 'L') c.honoured = false;
            c.kind = length == 'l' ? arg_kind::int32 : arg_kind::int16;
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
            if (length == 'h') c.honoured = false;
            c.kind = length == 'L' ? arg_kind::ldbl : arg_kind::dbl;
            break;
        case 's':
            if (length != 0) c.honoured = false;
            c.kind = arg_kind::str;
            break;
        default:  // %n, %p and anything unknown
            c.honoured = false;
            break;
    }
    // Combinations whose meaning C leaves undefined.
    const char s = c.specifier;
    const bool decimal_or_text = s == 'd' || s == 'i' || s == 'u' || s == 'c' || s == 's';
    if (c.hash && decimal_or_text) c.honoured = false;
    if (c.zero && (s == 'c' || s == 's')) c.honoured = false;
    if (c.precision >= 0 && s == 'c') c.honoured = false;
    return c;
}

// Where formatted output goes: a caller's buffer (cut to fit, counted in
// full) or the console.
struct sink {
    char* out = nullptr;
    std::size_t size = 0;
    std::size_t length = 0;
    bool console = false;

    // Bytes past size - 1 are dropped but still counted: with size 4, "abcdef" stores "abc" and
    // leaves length 6, and later calls store nothing. size > 0 is tested first because size - 1
    // would wrap for 0.
    void put(const char* bytes, std::size_t count) {
        if (count == 0) return;
        if (console) {
            put_bytes(bytes, count);
        } else if (size > 0 && length < size - 1) {
            const std::size_t room = size - 1 - length;
            std::memcpy(out + length, bytes, count < room ? count : room);
        }
        length += count;
    }
    void pad(std::size_t count) {
        static constexpr char blanks[] = "                ";
        while (count > 0) {
            const std::size_t n = count < sizeof blanks - 1 ? count : sizeof blanks - 1;
            put(blanks, n);
            count -= n;
        }
    }
    // Must follow the last put, which stores no NUL. A cut result ends at out[size - 1].
    void finish() {
        if (!console && size > 0) out[length < size - 1 ? length : size - 1] = 0;
    }
};

// `value` must not be negative. The digits come out lowest first and are then turned round; the do
// loop makes 0 yield "0".
std::size_t append_number(char* at, int value) {
    char digits[8];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (std::size_t k = 0; k < n; ++k) at[k] = digits[n - 1 - k];
    return n;
}

// The conversion rebuilt for snprintf from what was parsed, with the length
// modifier that the C type of the value needs.
void build_directive(char* directive, const conversion& c, const char* length) {
    // At most 17 bytes with the NUL: "%", five flags, two numbers of three digits, ".", "ll" and
    // the specifier. The text's own h or l is dropped, so "%ld" becomes "%lld".
    std::size_t n = 0;
    directive[n++] = '%';
    if (c.minus) directive[n++] = '-';
    if (c.plus) directive[n++] = '+';
    if (c.space) directive[n++] = ' ';
    if (c.hash) directive[n++] = '#';
    if (c.zero) directive[n++] = '0';
    if (c.width >= 0) n += append_number(directive + n, c.width);
    if (c.precision >= 0) {
        directive[n++] = '.';
        n += append_number(directive + n, c.precision);
    }
    for (; *length != 0; ++length) directive[n++] = *length;
    directive[n++] = c.specifier;
    directive[n] = 0;
}

// One argument's value as printf takes it: integers widened to long long
// (the directive gets "ll", which prints any narrower value alike), so that
// one routine renders every kind.
struct value {
    // render_arg fills these fields by position, so their order matters: an unsigned value is
    // written {kind, 0, u}.
    enum class type : std::uint8_t { character, integer, unsigned_integer, floating, long_floating } kind;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    long double ld = 0;
};

// The directive must have been built for the field that `kind` selects. The result is the full
// length even when `out` is too small, which render relies on.
int print_value(char* out, std::size_t size, const char* directive, const value& v) {
    switch (v.kind) {
        case value::type::character: return std::snprintf(out, size, directive, static_cast<int>(v.i));
        case value::type::integer: return std::snprintf(out, size, directive, v.i);
        case value::type::unsigned_integer: return std::snprintf(out, size, directive, v.u);
        case value::type::floating: return std::snprintf(out, size, directive, v.d);
        case value::type::long_floating: return std::snprintf(out, size, directive, v.ld);
    }
    return -1;
}

// "%200d" gives n = 200, more than `piece` holds, so the value is formatted again into a block of
// 201 bytes. Without a block the first 127 characters are written. Output goes by count, not up to
// a NUL, so a %c of 0 still yields its one byte.
void render(sink& to, const conversion& c, const char* length, const value& v, const char* literal) {
    char directive[32];
    build_directive(directive, c, length);
    char piece[128];
    const int n = print_value(piece, sizeof piece, directive, v);
    if (n < 0) {
        to.put(literal, c.size);
        return;
    }
    const auto full = static_cast<std::size_t>(n);
    if (full < sizeof piece) {
        to.put(piece, full);
        return;
    }
    // Wide fields and huge values are rare: a block for this one field.
    if (auto* big = static_cast<char*>(dos::zalloc(full + 1))) {
        print_value(big, full + 1, directive, v);
        to.put(big, full);
        dos::zfree(big);
    } else {
        to.put(piece, sizeof piece - 1);
    }
}

// Null is replaced before the length is taken, so a precision cuts the replacement as well: "%.3s"
// gives "(nu". The width is applied after that cut: "%5.2s" of "abc" is three blanks and "ab".
void render_text(sink& to, const conversion& c, const char* s) {
    if (s == nullptr) s = "(null)";
    std::size_t length = 0;
    while (s[length] != 0 && (c.precision < 0 || length < static_cast<std::size_t>(c.precision))) ++length;
    const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    const std::size_t padding = width > length ? width - length : 0;
    if (!c.minus) to.pad(padding);
    to.put(s, length);
    if (c.minus) to.pad(padding);
}

void render_arg(sink& to, const conversion& c, const text_arg& a, const char* literal) {
    const bool is_signed = c.specifier == 'd' || c.specifier == 'i';
    const bool is_char = c.specifier == 'c';
    using type = value::type;
    switch (a.kind) {
        case arg_kind::int16:
        case arg_kind::int32: {
            const std::int32_t i = a.kind == arg_kind::int16 ? a.i16 : a.i32;
            // Going through uint16_t keeps the sign from spreading: an int16 of -1 prints as 65535
            // with %u, not 4294967295.
            const std::uint32_t u = a.kind == arg_kind::int16 ? static_cast<std::uint16_t>(a.i16) : static_cast<std::uint32_t>(a.i32);
            if (is_char) render(to, c, "", {type::character, static_cast<std::uint8_t>(i & 0xFF)}, literal);
            else if (is_signed) render(to, c, "ll", {type::integer, i}, literal);
            else render(to, c, "ll", {type::unsigned_integer, 0, u}, literal);
            break;
        }
        case arg_kind::dbl:
            render(to, c, "", {type::floating, 0, 0, a.d}, literal);
            break;
        case arg_kind::ldbl:
            render(to, c, "L", {type::long_floating, 0, 0, 0, a.ld}, literal);
            break;
        case arg_kind::str:
            render_text(to, c, a.s);
            break;
    }
}

void format_all(sink& to, std::string_view text, std::span<const text_arg> args) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t next_arg = 0;
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '%') ++p;
        to.put(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const conversion c = parse(p, end);
        if (c.percent) {
            to.put("%", 1);
        } else {
            // Each conversion has its place in the argument list, honoured or not.
            const std::size_t place = next_arg++;
            // With "%n %d" and one int, %n uses up place 0 and %d finds no argument at place 1, so
            // both are printed as they stand.
            if (c.honoured && place < args.size() && args[place].kind == c.kind) render_arg(to, c, args[place], p);
            else to.put(p, c.size);
        }
        p += c.size;
    }
    to.finish();
}

}  // namespace

// `format_text` must not be null, as its length is taken here. A size of 0 only measures and
// leaves `out` untouched.
std::size_t format_into(char* out, std::size_t size, const char* format_text, std::span<const text_arg> args) {
    sink to;
    to.out = out;
    to.size = size;
    format_all(to, format_text, args);
    return to.length;
}

void print_format(const char* format_text, std::span<const text_arg> args) {
    sink to;
    to.console = true;
    format_all(to, format_text, args);
}

// readtxt hands out a shared buffer, so an argument must not point to a text fetched before:
// fetching text n would overwrite it before it is printed.
void print_text(std::uint16_t n, std::initializer_list<text_arg> args) {
    print_format(readtxt(n), std::span<const text_arg>(args.begin(), args.size()));
}

void print_text_after_line(std::uint16_t n, std::initializer_list<text_arg> args) {
    print_format(after_line(readtxt(n)), std::span<const text_arg>(args.begin(), args.size()));
}

// Kinds are written as they are found, so a result of -1 may leave some in `out`. "%5.1f of %ld,
// 10%%" gives dbl and int32, and returns 2.
int parse_conversions(std::string_view text, std::span<arg_kind> out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int count = 0;
    while (p < end) {
        if (*p != '%') {
            ++p;
            continue;
        }
        const conversion c = parse(p, end);
        p += c.size;
        if (c.percent) continue;
        if (!c.honoured || static_cast<std::size_t>(count) >= out.size()) return -1;
        out[static_cast<std::size_t>(count++)] = c.kind;
    }
    return count;
}

}  // namespace textres
