// The text pages reader: reference pages of the text file, one screen each,
// in four ranges chosen from a small menu.
#include <cstdint>

#include "console/input.h"
#include "console/keys.h"
#include "kavril/menu.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "textres/print_text.h"
#include "textres/reader.h"

// Texts: 13 the range menu (four items); 203 to 250 the pages, each a
// format with no arguments written from the top of the cleared screen.

namespace {

struct page_range {
    dos::key_code key;
    std::uint16_t first, last;
};

constexpr page_range ranges[] = {
    {dos::pc::key_for_char('1'), 203, 216},
    {dos::pc::key_for_char('2'), 217, 231},
    {dos::pc::key_for_char('3'), 232, 245},
    {dos::pc::key_for_char('4'), 246, 250},
};

const page_range* range_of(dos::key_code key) {
    for (const page_range& r : ranges)
        if (r.key == key) return &r;
    return nullptr;
}

void draw_page(std::uint16_t n) {
    dos::clear_screen();
    textres::print_text(n);
}

// Up and Down page within the range until a cancel key.
void read_range(const page_range& range) {
    std::uint16_t current = range.first;
    draw_page(current);
    std::uint16_t shown = current;
    for (;;) {
        const dos::key_code key = anykey();
        if (keys::is_cancel(key)) return;
        if (key == keys::UP && current != range.first) --current;
        if (key == keys::DOWN && current != range.last) ++current;
        if (current != shown) {
            draw_page(current);
            shown = current;
        }
    }
}

}  // namespace

void read_pages() {
    for (;;) {
        const page_range* range = range_of(show_menu(4, readtxt(13)));
        if (range == nullptr) return;
        read_range(*range);
    }
}
