// The character table: seven codes a page, each with its character alone
// and behind the calculator's two-byte leads 0xF6 and 0xF7.
//
// Texts: 6 the help on row 8, 202 the code prompt (both formats without
// arguments).
#include <cstdint>

#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"

namespace {

constexpr std::int16_t rows_per_page = 7;
constexpr std::int16_t last_first_code = 249;  // the arrows' limit: a page ends at 255 at most

// The characters are written as they are: control codes act on the console.
// Each row is cleared past its end, so that a row drawn narrower than the
// one before it (a lead byte and a control code take two cells, a lead and
// a character one) leaves nothing of the old row behind.
void show_page(std::int16_t first) {
    dos::go_to(1, 1);
    for (std::int16_t i = first; i < first + rows_per_page; ++i) {
        const int ch = i & 0xFF;
        print("%3d '%c' '\366%c' '\367%c'", i, ch, ch, ch);
        dos::clear_to_end_of_line();
        put_char('\n');
    }
}

}  // namespace

void char_table() {
    std::int16_t first = 0;
    for (;;) {
        show_page(first);
        dos::go_to(1, 8);
        textres::print_text(6);
        dos::clear_to_end_of_line();
        switch (anykey()) {
        case keys::UP:
            if (first > 0) --first;
            break;
        case keys::DOWN:
            if (first < last_first_code) ++first;
            break;
        case keys::LEFT:
            first = first > 7 ? static_cast<std::int16_t>(first - 7) : std::int16_t{0};
            break;
        case keys::RIGHT:
            first = first + 7 < last_first_code ? static_cast<std::int16_t>(first + 7) : last_first_code;
            break;
        case keys::F2:
            dos::go_to(1, 8);
            dos::clear_to_end_of_line();
            textres::print_text(202);
            // A cancelled input gives 0, which is where the table then starts.
            first = static_cast<std::int16_t>(number(255, 3));
            break;
        default:
            return;
        }
    }
}
