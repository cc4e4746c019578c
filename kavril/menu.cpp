/*
 * Lays item texts out as fixed-width rows in one block and shows them in a scrolling window.
 * show_menu builds the block and hands it to display_box, which frees it once a key other than Up
 * or Down ends the loop. The window's position is a byte offset into the block, moved one row at a
 * time, and the rows are redrawn only when it changes.
 */
#include "kavril/menu.h"

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/memory_error.h"
#include "console/output.h"
#include "textres/print_text.h"

namespace {

constexpr std::int16_t menu_width = 20;
constexpr std::uint8_t item_end = 0xFF;
constexpr std::int16_t page_rows = 8;

const char* mark_above() { return CASIO != 0 ? "\xF6\x9E" : "H"; }
const char* mark_below() { return CASIO != 0 ? "\xF6\x9F" : "B"; }

}  // namespace

dos::key_code show_menu(std::int16_t rows, const char* text) {
    // A negative count must not reach the cast, where it would become a huge size.
    const std::size_t size = rows > 0 ? static_cast<std::size_t>(rows) * menu_width : 0;
    auto* block = static_cast<char*>(dos::zalloc(size));
    if (block == nullptr) memory_error();

    // Each item is padded with blanks to 19 bytes and a line end. Items past
    // the block's last row are cut off rather than written past it.
    std::size_t out = 0;
    int column = 0;
    for (const char* p = text; *p != 0 && out < size; ++p) {
        if (static_cast<std::uint8_t>(*p) != item_end) {
            block[out++] = *p;
            ++column;
            continue;
        }
        while (column < menu_width && out < size) {
            block[out++] = ' ';
            ++column;
        }
        // The line end replaces the row's 20th byte: "AB" gets 18 blanks, and the last of them
        // becomes the line end.
        if (out > 0) block[out - 1] = '\n';
        column = 0;
    }
    if (out > 0) block[out - 1] = 0;

    return display_box(block, menu_width, rows, page_rows, 0);
}

dos::key_code display_box(char* data, std::int16_t width, std::int16_t rows, std::int16_t lines, std::int16_t start) {
    if (width > 21) {
        textres::print_text(171);
        anykey();
        dos::exit_program(1);
    }
    const long block_size = static_cast<long>(rows) * width;
    dos::clear_screen();
    // Differs from start, so the first pass draws.
    long last_drawn = start + 1L;
    long first = start;
    for (;;) {
        if (first != last_drawn) {
            dos::go_to(1, 1);
            char row[22];  // width bytes and a terminator
            int gathered = 0;
            int shown = 0;
            for (long at = first; at < block_size && shown < lines; ++at) {
                row[gathered++] = data[at];
                if (gathered < width) continue;
                ++shown;
                // The row that completes the screen goes without its line
                // end, so that it cannot scroll the screen.
                row[shown == lines ? gathered - 1 : gathered] = 0;
                print("%s", row);
                gathered = 0;
            }
            last_drawn = first;
        }
        dos::go_to(20, 1);
        put_text(first >= width ? mark_above() : " ");
        dos::go_to(20, page_rows);
        // Eight rows fill the screen, so a ninth must exist in full. With 10 rows of 20 bytes,
        // first may be 0 or 20 (20 + 180 <= 200), but at 40 the last row is already showing.
        const bool more_below = first + 9L * width <= block_size;
        put_text(more_below ? mark_below() : " ");

        const dos::key_code key = anykey();
        if (key == keys::DOWN) {
            if (more_below) first += width;
        } else if (first >= width) {
            first -= width;
        }
        if (key != keys::DOWN && key != keys::UP) {
            dos::zfree(data);
            return key;
        }
    }
}
