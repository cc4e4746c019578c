// Factorization: primality, the prime factors with their exponents, and the
// list of all divisors. The screens are those of trial division up to the
// square root; the numbers come from prime_factors, which finds the same
// primes in microseconds (every entry below 10^19 is an exact 64-bit
// integer).
//
// Every number is printed from its 64-bit integer as decimal digits (the
// texts take strings), so that all 19 digits are exact on every machine.
//
// Texts: 106 number prompt; 107 N and 141 after it; 108 the divisor being
// tried or the number being worked on, and a prime with exponent 1; 109
// smallest divisor; 110 divisor and cofactor; 111 after 110; 112 prime;
// 113 r, f, N - r x f; 114 prompt; 115 prime and exponent (string, int);
// 116 neither prime nor composite (0 and 1); 117 after the factor line;
// 118 the list's bytes and the free bytes, as figures with units
// (strings); 119 ndiv (long); 120 building; 121 no memory; 122 sorting;
// 123 one divisor; 124 a row past the end (string); 125 prompt.
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/input.h"
#include "console/keys.h"
#include "console/memory_figure.h"
#include "console/output.h"
#include "kavril/numbers/divisors.h"
#include "kavril/numbers/prime_factors.h"
#include "kavril/numbers/whole.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

constexpr dos::key_code key_F = dos::pc::key_for_char('F');
constexpr dos::key_code key_D = dos::pc::key_for_char('D');
constexpr int list_rows = 7;

enum class after { again, leave };

using digits = char[numbers::decimal_size];

const char* decimal(std::uint64_t value, digits& out) { return numbers::decimal_text({value, false}, out); }

// A key pressed during the work is read and answered with text 108 on the
// progress row; a cancel key stops the work.
bool show_progress(std::uint64_t value, void* context) {
    if (!dos::key_waiting()) return true;
    const dos::key_code key = dos::wait_key();
    dos::go_to(1, *static_cast<int*>(context));
    dos::clear_to_end_of_line();
    digits text;
    textres::print_text(108, {decimal(value, text)});
    dos::console_flush();
    return !keys::is_cancel(key);
}

bool factor_with_keys(std::uint64_t n, prime_factorization& f, int progress_row) {
    return factor(n, f, show_progress, &progress_row);
}

void clear_row(int row) {
    dos::go_to(1, row);
    dos::clear_to_end_of_line();
}

// On a cleared row: a trial divisor shown there before may be longer.
void print_at(int row, std::uint16_t text, std::initializer_list<textres::text_arg> args = {}) {
    clear_row(row);
    textres::print_text(text, args);
}

// The factor line with texts 117 and 118 after it, into `line`: the primes
// in order, text 108 for a prime with exponent 1, text 115 with its
// exponent for any other, "." between two primes.
void format_factor_line(const prime_factorization& f, const char* list_bytes, const char* free_bytes, char* line,
                        std::size_t size) {
    std::size_t length = 0;
    const auto append = [&](std::uint16_t text, std::initializer_list<textres::text_arg> args) {
        if (length + 1 >= size) return;
        const std::size_t wanted = textres::format_into(line + length, size - length, readtxt(text),
                                                        std::span<const textres::text_arg>(args.begin(), args.size()));
        length = wanted < size - length ? length + wanted : size - 1;
    };
    line[0] = '\0';
    for (int i = 0; i < f.count; ++i) {
        if (i > 0 && length + 2 < size) {
            line[length++] = '.';
            line[length] = '\0';
        }
        digits text;
        const char* prime = decimal(f.primes[i], text);
        if (f.exponents[i] == 1) append(108, {prime});
        else append(115, {prime, static_cast<int>(f.exponents[i])});
    }
    append(117, {});
    append(118, {list_bytes, free_bytes});
}

// The rows that `text` covers from column 1 of a screen `width` wide.
int rows_covered(const char* text, int width) {
    int rows = 1, column = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n' || ++column == width) {
            ++rows;
            column = 0;
        }
    }
    return column == 0 && rows > 1 ? rows - 1 : rows;
}

// Seven rows from `top`; keys move the window until a cancel key.
void show_divisor_list(const std::uint64_t* list, std::int32_t ndiv) {
    dos::clear_screen();
    std::int32_t top = 0;
    digits text;
    for (;;) {
        dos::go_to(1, 1);
        for (std::int32_t i = top; i < top + list_rows; ++i) {
            if (i < ndiv) textres::print_text(123, {decimal(list[i], text)});
            else textres::print_text(124, {""});
        }
        dos::go_to(1, 8);
        const dos::key_code key = anykey();
        if (key == keys::UP) {
            if (top > 0) --top;
        } else if (key == keys::DOWN) {
            if (top < ndiv - list_rows) ++top;
        } else if (key == keys::RIGHT) {
            if (top + list_rows < ndiv - list_rows) top += list_rows;
            else top = ndiv > list_rows ? ndiv - list_rows : 0;
        } else {
            top = top > list_rows ? top - list_rows : 0;
        }
        if (keys::is_cancel(key)) return;
    }
}

// Stage 3: the list, when it fits in memory.
void divisor_list(const prime_factorization& f, std::int32_t ndiv) {
    clear_row(8);
    textres::print_text(120);
    auto* list = static_cast<std::uint64_t*>(dos::zalloc(static_cast<std::size_t>(ndiv) * sizeof(std::uint64_t)));
    if (list == nullptr) {
        print_at(8, 121);
        anykey();
        return;
    }
    generate_divisors(f, list);
    clear_row(8);
    textres::print_text(122);
    dos::console_flush();
    // The radix sort's working memory, when there is room for it; without
    // it the list is sorted in place, more slowly.
    const std::size_t scratch_bytes = divisor_sort_scratch_bytes(ndiv);
    void* scratch = scratch_bytes != 0 ? dos::zalloc(scratch_bytes) : nullptr;
    sort_divisors(list, ndiv, scratch);
    if (scratch != nullptr) dos::zfree(scratch);
    show_divisor_list(list, ndiv);
    dos::zfree(list);
}

after factorize_once() {
    // Stage 1: the number and its smallest divisor.
    dos::clear_screen();
    textres::print_text(106);
    const std::uint64_t n = whole_number(19);
    digits a, b, c;
    dos::clear_screen();
    textres::print_text(107, {decimal(n, a)});
    put_line(readtxt(141));
    dos::console_flush();

    prime_factorization f{};
    if (!factor_with_keys(n, f, 2)) return after::leave;
    const bool composite = f.count > 1 || (f.count == 1 && f.exponents[0] > 1);
    if (composite) {
        const std::uint64_t d = f.primes[0];
        print_at(2, 109, {decimal(d, a)});
        print_at(3, 110, {a, decimal(n / d, b)});
        textres::print_text(111);
    } else if (n >= 2) {
        // r and f are the whole parts of sqrt(N) + 0.5 and of sqrt(N): f is
        // the integer square root, and r is f + 1 when sqrt(N) >= f + 0.5,
        // that is when N > f^2 + f. So N - r x f is never negative.
        const std::uint64_t f_root = integer_sqrt(n);
        const std::uint64_t r = n - f_root * f_root > f_root ? f_root + 1 : f_root;
        print_at(2, 112);
        print_at(3, 113, {decimal(r, a), decimal(f_root, b), decimal(n - r * f_root, c)});
    } else {
        print_at(2, 116);  // 0 and 1 have no prime factors to show
    }
    textres::print_text(114);
    dos::key_code key = waitforkey(keys::F6, keys::F2, key_F);
    if (key == keys::F2) return after::again;
    if (key == keys::F6 || !composite) return after::leave;

    // Stage 2: the prime factors and the number of divisors.
    dos::go_to(1, 7);
    put_line(readtxt(141));
    if (!factor_with_keys(n, f, 6)) return after::leave;
    const std::int32_t ndiv = divisor_count(f);
    char list_bytes[memory_figure_size];
    char free_bytes[memory_figure_size];
    memory_figure(static_cast<std::uint64_t>(ndiv) * sizeof(std::uint64_t), list_bytes);
    memory_figure(dos::free_memory_bytes(), free_bytes);
    char line[160];
    format_factor_line(f, list_bytes, free_bytes, line, sizeof line);
    // The line starts on row 6; one that needs more than rows 6 and 7 (21
    // columns wide) starts higher, over stage 1's rows, so that row 8 stays
    // for the keys and nothing scrolls. Stage 1's rows then go as a whole:
    // a "d x" left above the factors would read as part of them.
    const dos::text_info screen = dos::read_text_info();
    const int rows = rows_covered(line, screen.winright - screen.winleft + 1);
    const int first_row = rows <= 2 ? 6 : (rows <= 5 ? 8 - rows : 3);
    for (int row = first_row < 6 ? 3 : 6; row <= 6; ++row) clear_row(row);
    dos::go_to(1, first_row);
    put_text(line);
    const bool row_8_free = first_row + rows - 1 < 8;  // only a line of more than five rows reaches it
    clear_row(2);
    textres::print_text(119, {static_cast<long>(ndiv)});
    if (row_8_free) print_at(8, 125);  // the keys F2 and F6
    key = waitforkey(keys::F6, keys::F2, key_D);
    if (key == keys::F2) return after::again;
    if (key == keys::F6) return after::leave;

    divisor_list(f, ndiv);

    // Stage 4.
    clear_row(8);
    textres::print_text(125);
    return waitforkey(keys::F6, keys::F2, key_F) == keys::F2 ? after::again : after::leave;
}

}  // namespace

void factorize() {
    while (factorize_once() == after::again) {
    }
}
