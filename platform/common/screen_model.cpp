/*
 * Turns a stream of console bytes into a grid of cells, with wrapping, scrolling and control bytes
 * handled as they come. Each byte passes through write_byte(), which may hold back a two-byte lead
 * until the next byte decides its fate; moving the cursor or clearing the screen drops that lead.
 * Cells and attributes are parallel arrays that scroll and clear together, and `changes` rises
 * whenever their content may differ.
 */
#include "screen_model.h"

#include <algorithm>

#include "glyphs.h"

namespace dos {

screen_model::screen_model(int w, int h) { resize(w, h); }

void screen_model::resize(int w, int h) {
    // At least one cell in each direction, so the cursor at 1,1 has a cell to stand on.
    width = std::max(w, 1);
    height = std::max(h, 1);
    two_byte_chars = (width == 21);
    cells.assign(static_cast<std::size_t>(width * height), blank_cell);
    attributes.assign(cells.size(), normal_attribute);
    cursor_column = cursor_row = 1;
    pending_lead = 0;
    ++changes;
}

void screen_model::write(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) write_byte(static_cast<std::uint8_t>(bytes[i]));
}

void screen_model::write_byte(std::uint8_t byte) {
    // After a lead of 0xF6, the byte 0x9E makes the cell 0xF69E. A control byte instead stores the
    // lead as a single-byte cell and then takes its own effect in the switch below.
    if (pending_lead != 0) {
        const std::uint8_t lead = pending_lead;
        pending_lead = 0;
        if (byte >= 0x20) {
            put_cell(static_cast<cell>(lead << 8 | byte));
            return;
        }
        put_cell(lead);  // a control byte cannot be a second byte: the lead stands alone
    }
    switch (byte) {
    case '\n':
        line_feed();
        return;
    case '\r':
        cursor_column = 1;
        return;
    case '\b':
        if (cursor_column > 1) --cursor_column;
        return;
    case '\t':
        // Writes at least one blank, then on to the next stop: from column 1 to 9, from 9 to 17. A
        // wrap to column 1 also ends it, so a tab does not run on into the next row.
        do put_cell(blank_cell);
        while ((cursor_column - 1) % 8 != 0);
        return;
    case '\a':
        ++bells;
        return;
    default:
        break;
    }
    if (two_byte_chars && (byte == 0xF6 || byte == 0xF7)) {
        pending_lead = byte;
        return;
    }
    put_cell(byte);
}

void screen_model::put_cell(cell c) {
    cells[static_cast<std::size_t>((cursor_row - 1) * width + (cursor_column - 1))] = c;
    ++changes;
    // The cursor wraps as soon as the last column is filled. On 80 columns a full row leaves it at
    // column 1 of the next, so a line feed right after that skips a row.
    if (++cursor_column > width) {
        cursor_column = 1;
        if (++cursor_row > height) {
            cursor_row = height;
            scroll_up();
        }
    }
}

void screen_model::line_feed() {
    cursor_column = 1;
    if (++cursor_row > height) {
        cursor_row = height;
        scroll_up();
    }
}

void screen_model::scroll_up() {
    // Moving forwards is right for these overlapping ranges, as the destination starts before the
    // source.
    std::move(cells.begin() + width, cells.end(), cells.begin());
    std::fill(cells.end() - width, cells.end(), blank_cell);
    std::move(attributes.begin() + width, attributes.end(), attributes.begin());
    std::fill(attributes.end() - width, attributes.end(), normal_attribute);
    ++scrolls;
    ++changes;
}

void screen_model::clear() {
    std::fill(cells.begin(), cells.end(), blank_cell);
    std::fill(attributes.begin(), attributes.end(), normal_attribute);
    cursor_column = cursor_row = 1;
    pending_lead = 0;
    ++changes;
}

void screen_model::go_to(int column, int row) {
    cursor_column = std::clamp(column, 1, width);
    cursor_row = std::clamp(row, 1, height);
    pending_lead = 0;
}

void screen_model::clear_to_end_of_line() {
    // From the cursor's own cell to the row's end: at column 11 of row 2 on 80 columns, indexes 90
    // to 159.
    const int from = (cursor_row - 1) * width + (cursor_column - 1);
    const int to = cursor_row * width;
    std::fill(cells.begin() + from, cells.begin() + to, blank_cell);
    std::fill(attributes.begin() + from, attributes.begin() + to, normal_attribute);
    ++changes;
}

cell screen_model::at(int column, int row) const {
    if (column < 1 || column > width || row < 1 || row > height) return blank_cell;
    return cells[static_cast<std::size_t>((row - 1) * width + (column - 1))];
}

std::uint8_t screen_model::attribute_at(int column, int row) const {
    if (column < 1 || column > width || row < 1 || row > height) return normal_attribute;
    return attributes[static_cast<std::size_t>((row - 1) * width + (column - 1))];
}

std::string screen_model::row_bytes(int row, bool trim) const {
    std::string out;
    for (int c = 1; c <= width; ++c) {
        const cell v = at(c, row);
        if (v > 0xFF) out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    }
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole string goes.
    if (trim) out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string screen_model::row_text(int row, bool trim) const {
    std::string out;
    int last = width;
    if (trim)
        while (last > 0 && at(last, row) == blank_cell) --last;
    for (int c = 1; c <= last; ++c) append_utf8(out, cell_glyph(at(c, row)));
    return out;
}

text_info window_info(const screen_model& screen) {
    text_info info{};
    info.winleft = 1;
    info.wintop = 1;
    // The fields hold one byte: without the cap a width of 300 would be reported as 44.
    info.winright = static_cast<std::uint8_t>(std::min(screen.width, 255));
    info.winbottom = static_cast<std::uint8_t>(std::min(screen.height, 255));
    info.attribute = info.normattr = normal_attribute;
    info.currmode = 3;                   // colour text mode
    info.screenheight = info.winbottom;
    info.screenwidth = info.winright;
    info.curx = static_cast<std::uint8_t>(screen.cursor_column);
    info.cury = static_cast<std::uint8_t>(screen.cursor_row);
    return info;
}

}  // namespace dos
