// The dump view: memory as a line of characters, moved with the arrows,
// with the address and value of the line's last byte on row 8.
#include <algorithm>
#include <array>

#include "console/flags.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/memory_tool.h"
#include "platform/dos.h"
#include "textres/print_text.h"

// Texts: 198 the status on a PC (double segment, double offset, int byte);
// 199 the status on the calculator (int segment, int offset, int byte).

namespace {

constexpr int max_length = 255;

// Every byte shows as itself but those that would act on the console or
// start a two-byte character; no entry is 0, so a line is a plain string.
std::array<char, 256> translation_table() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char>(b);
    for (const int b : {0, 7, 8, 9, 10, 26, 246, 247, 255}) table[static_cast<std::size_t>(b)] = '.';
    table[13] = static_cast<char>(0xD9);
    return table;
}

void show_status(const memory_address& last, std::uint8_t value) {
    dos::go_to(1, 8);
    dos::clear_to_end_of_line();  // a shorter status must not leave the end of the last one
    if (CASIO == 0) {
        textres::print_text(198, {last.segment, last.offset, static_cast<int>(value)});
    } else {
        textres::print_text(199, {word_of(last.segment), static_cast<int>(last.offset), static_cast<int>(value)});
    }
}

}  // namespace

double memory_view(double segment, double offset, int length, int clear, int column, int row) {
    const std::array<char, 256> table = translation_table();
    length = std::clamp(length, 1, max_length);
    memory_address at = normalise(segment * 16 + offset);
    for (;;) {
        char line[max_length + 1];
        memory_address last = at;
        std::uint8_t value = 0;
        for (int i = 0; i < length; ++i) {
            last = at;
            value = read_byte(at.segment, at.offset);
            line[i] = table[value];
            if (++at.offset > 15) {  // the next paragraph begins at offset 0
                at.offset = 0;
                at.segment += 1;
            }
        }
        line[length] = 0;
        if (clear == 1) dos::clear_screen();
        show_status(last, value);
        dos::go_to(column, row);
        put_bytes(line, static_cast<std::size_t>(length));

        const double L = last.segment * 16 + last.offset;  // the line covers L - length + 1 to L
        const dos::key_code key = dos::wait_key();
        double next = L + 1;
        if (keys::is_cancel(key) || (keys::is_enter(key) && clear == 0)) return L;
        if (key == keys::UP) next = std::max(L - 2.0 * length + 1, 0.0);
        else if (key == keys::LEFT) next = std::max(L - length, 0.0);
        else if (key == keys::RIGHT) next = L - length + 2;
        else if (key == keys::F2) {
            double typed_segment = 0, typed_offset = 0;
            next = read_address(typed_segment, typed_offset);  // a cancelled input counts as 0
        }
        at = normalise(next);
    }
}
