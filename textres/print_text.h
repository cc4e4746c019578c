// Printing texts that come from the text file, safely.
//
// Anybody can point kavril at any file, so a text's conversions are never
// trusted: the caller passes typed arguments, and each conversion is checked
// against the argument in its place. A conversion that does not match what
// was passed (or has no argument) is printed literally, never handed to
// snprintf. Numbers are the DOS program's: 16-bit ints, 32-bit longs,
// doubles and long doubles.
//
// Every conversion but "%%" has its place in the argument list, whether it
// is honoured or not. Not honoured, and so printed literally: %n, %p, "*"
// widths and precisions, widths and precisions above 999, length modifiers
// other than h, l, L (and h with a floating conversion, L with an integer
// one, any with %s), unknown specifiers, a "%" at the end, and the flag
// combinations C leaves undefined ("#" with d i u c s, "0" with c s, a
// precision with c).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace textres {

// What a conversion takes: %d %i %u %x %X %o %c take int16; with "l" they
// take int32; %f %F %e %E %g %G take dbl, with "L" ldbl; %s takes str.
enum class arg_kind : std::uint8_t { int16, int32, dbl, ldbl, str };

struct text_arg {
    arg_kind kind;
    union {
        std::int16_t i16;
        std::int32_t i32;
        double d;
        long double ld;
        const char* s;
    };
    text_arg(std::int16_t v) : kind(arg_kind::int16), i16(v) {}
    text_arg(std::uint16_t v) : kind(arg_kind::int16), i16(static_cast<std::int16_t>(v)) {}
    // The programs' int is DOS's 16-bit int, and their long is 32-bit.
    text_arg(int v) : kind(arg_kind::int16), i16(static_cast<std::int16_t>(v)) {}
    text_arg(long v) : kind(arg_kind::int32), i32(static_cast<std::int32_t>(v)) {}
    text_arg(double v) : kind(arg_kind::dbl), d(v) {}
    text_arg(long double v) : kind(arg_kind::ldbl), ld(v) {}
    text_arg(const char* v) : kind(arg_kind::str), s(v) {}
};

// Formats `format` with `args` into `out` (always NUL-terminated when
// size > 0); returns the length the full result has (as snprintf).
std::size_t format_into(char* out, std::size_t size, const char* format, std::span<const text_arg> args);

// Prints `format` with `args` on standard output.
void print_format(const char* format, std::span<const text_arg> args);
inline void print_format(const char* format, std::initializer_list<text_arg> args) {
    print_format(format, std::span<const text_arg>(args.begin(), args.size()));
}

// Fetches text n (readtxt) and prints it as a format with `args`.
void print_text(std::uint16_t n, std::initializer_list<text_arg> args = {});
// The same right after a line without its line end: as after_line() gives
// the text (console/output.h), so that a line that filled its row is not
// followed by a blank row.
void print_text_after_line(std::uint16_t n, std::initializer_list<text_arg> args = {});

// The kinds of the conversions in `format`, in order ("%%" is none), into
// `out`. Returns how many there are, or -1 when a conversion is not one
// that print_format would honour (for instance %n, %p, "*" widths) or there
// are more than out.size().
int parse_conversions(std::string_view format, std::span<arg_kind> out);

}  // namespace textres
