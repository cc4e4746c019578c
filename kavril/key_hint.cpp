/*
 * Prints a hint, waits for a key, then erases the hint using cursor positions read around the
 * printing.
 */
#include "kavril/key_hint.h"

#include "console/input.h"
#include "console/output.h"
#include "textres/print_text.h"
#include "textres/reader.h"

dos::key_code anykey_with_hint(std::uint16_t hint, bool follows_line) {
    const char* text = readtxt(hint);
    if (follows_line) text = after_line(text);
    int line_ends = 0;
    for (const char* p = text; *p != 0; ++p) line_ends += *p == '\n' ? 1 : 0;
    dos::console_flush();
    const int column = dos::read_text_info().curx;
    textres::print_format(text, {});
    dos::console_flush();
    const int last_row = dos::read_text_info().cury;
    // Begun on row 8 of 8, a hint with one line end has its start scrolled to row 7: 8 - 1.
    const int first_row = last_row - line_ends;  // a line end on the last row scrolls the screen
    const dos::key_code key = anykey();
    // Bottom up, so the cursor finishes at the hint's start.
    for (int row = last_row; row >= first_row; --row) {
        dos::go_to(row == first_row ? column : 1, row);
        dos::clear_to_end_of_line();
    }
    return key;
}
