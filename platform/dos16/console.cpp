// The text console: a screen model with the DOS teletype rules is the
// truth, and what changed in it is copied to the screen before every key
// wait and every wait that lets time pass, and now and then during a long
// computation's key checks: straight into text video memory on a PC, through the BIOS on the
// calculator (whose BIOS reports 21 columns and draws its own two-byte
// characters). KAVRIL_SCREEN=WxH gives a smaller window in the top-left
// corner of a PC screen, 21x8 for the calculator's layout.
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos {
// Output bytes pass through write_byte(), which applies the control characters and fills a grid of
// 16-bit cells, while touch() records the rows that changed. console_render() later draws those
// rows and then sets the real cursor. All of this shares the single `s`, whose cells exist only
// once console_start() has run. console_hand_over() brings the real screen and cursor up to date
// for other code to write on, and console_take_back() reads the result into the model again. A
// redirected stream bypasses the model and goes to its DOS handle.
std::atomic<bool> detail::key_hint{true};
}

namespace dos16 {
namespace {

struct screen {
    int width = 80, height = 25;   // the model, the window the programs see
    int columns = 80, rows = 25;   // the real screen
    std::uint16_t* cells = nullptr;  // width x height: 0x00XX, or lead << 8 | byte
    std::uint8_t* colours = nullptr;  // width x height: each cell's attribute byte
    int column = 1, row = 1;         // the cursor, 1-based
    // The first byte of a two-byte character, kept until the next byte comes, so a pair may be
    // split between two writes; 0 when none is held.
    std::uint8_t pending_lead = 0;
    bool two_byte_chars = false;
    std::uint8_t mode = 3;
    std::uint8_t page = 0;
    std::uint8_t attribute = 7;
    std::uint16_t video_segment = 0;  // 0: draw through the BIOS
    std::uint16_t page_offset = 0;
    std::uint16_t cursor_shape = 0x0607;
    bool cursor_hidden = false;
    bool hidden_before_hand_over = false;
    // An empty range has first > last.
    int dirty_first = 1, dirty_last = 0;  // rows to draw
    // Counted from 1, so 0 matches no position and forces the next cursor call.
    int drawn_column = 0, drawn_row = 0;  // where the BIOS cursor stands
    std::uint32_t rendered_at = 0;        // the BIOS tick of the last drawing
    bool out_to_file = false, err_to_file = false;  // redirected streams
};

screen s;

std::uint16_t* cell_at(int column, int row) {
    // No range check: callers keep both within the window. With a width of 80, column 3 of row 2
    // is index 82.
    return &s.cells[(row - 1) * s.width + (column - 1)];
}

// One range covers all changes: touching rows 2 and 20 redraws the rows between them too.
void touch(int first, int last) {
    if (first < s.dirty_first) s.dirty_first = first;
    if (last > s.dirty_last) s.dirty_last = last;
}

// Cells [from, to) of the model blank, in the normal attribute; as in
// text video memory a character written later keeps its cell's attribute
// (a colour poked there stays), while a scroll moves it and a clear ends it.
void blank(int from, int to) {
    for (int i = from; i < to; ++i) {
        s.cells[i] = ' ';
        s.colours[i] = s.attribute;
    }
}

void scroll_up() {
    const int kept = s.width * (s.height - 1);
    std::memmove(s.cells, s.cells + s.width, static_cast<std::size_t>(kept) * 2);
    std::memmove(s.colours, s.colours + s.width, static_cast<std::size_t>(kept));
    blank(kept, kept + s.width);
    touch(1, s.height);
}

void line_feed() {
    s.column = 1;
    if (++s.row > s.height) {
        s.row = s.height;
        scroll_up();
    }
}

// Wraps at once, not at the next character: filling the last column moves the cursor to the next
// row, and filling the bottom right cell scrolls.
void put_cell(std::uint16_t c) {
    *cell_at(s.column, s.row) = c;
    // Marked before the cursor moves, while s.row is still the row written.
    touch(s.row, s.row);
    if (++s.column > s.width) {
        s.column = 1;
        if (++s.row > s.height) {
            s.row = s.height;
            scroll_up();
        }
    }
}

void beep() {
    // The bell goes straight to the BIOS, whose teletype call sounds character 7 without moving
    // the cursor.
    if (test_mode()) return;
    regs r;
    r.ax = 0x0E07;
    r.bx = s.page << 8;
    int10(r);
}

void write_byte(std::uint8_t byte) {
    if (s.pending_lead != 0) {
        const std::uint8_t lead = s.pending_lead;
        s.pending_lead = 0;
        // F6h followed by 9Eh becomes the one cell F69Eh, which takes a single column.
        if (byte >= 0x20) {
            put_cell(static_cast<std::uint16_t>(lead << 8 | byte));
            return;
        }
        // The control byte itself is still obeyed by the switch below.
        put_cell(lead);  // a control byte cannot be a second byte
    }
    switch (byte) {
    case '\n': line_feed(); return;
    case '\r': s.column = 1; return;
    case '\b':
        // Only moves; the character there stays until overwritten.
        if (s.column > 1) --s.column;
        return;
    case '\t':
        // Writes at least one blank: from column 1 the cursor goes to column 9, and from 9 to 17.
        // A wrap to column 1 ends the loop as well.
        do put_cell(' ');
        while ((s.column - 1) % 8 != 0);
        return;
    case '\a': beep(); return;
    default: break;
    }
    if (s.two_byte_chars && (byte == 0xF6 || byte == 0xF7)) {
        s.pending_lead = byte;
        return;
    }
    put_cell(byte);
}

// What a PC screen shows for a cell: the scroll marks as arrows, other
// two-byte characters (the calculator's own font) as a small square.
std::uint8_t pc_glyph(std::uint16_t c) {
    if (c <= 0xFF) return static_cast<std::uint8_t>(c);
    if (c == 0xF69E) return 0x18;
    if (c == 0xF69F) return 0x19;
    return 0xFE;
}

void bios_cursor(int column, int row) {
    regs r;
    r.ax = 0x0200;
    r.bx = s.page << 8;
    // The BIOS counts from 0, with the row in DH and the column in DL: column 5 of row 2 is 0104h.
    r.dx = static_cast<std::uint32_t>((row - 1) << 8 | (column - 1));
    int10(r);
    s.drawn_column = column;
    s.drawn_row = row;
}

// Function 0Eh moves the cursor on after the character; 0Ah leaves it, and so cannot scroll the
// screen from the last cell.
void bios_char(std::uint8_t byte, bool advance) {
    regs r;
    if (advance) {
        r.ax = 0x0E00 | byte;
        r.bx = s.page << 8;
    } else {
        r.ax = 0x0A00 | byte;
        r.bx = s.page << 8;
        r.cx = 1;
    }
    int10(r);
}

void draw_row_bios(int row) {
    for (int c = 1; c <= s.width; ++c) {
        const std::uint16_t v = *cell_at(c, row);
        bios_cursor(c, row);
        if (v > 0xFF) {
            bios_char(static_cast<std::uint8_t>(v >> 8), true);
            bios_char(static_cast<std::uint8_t>(v), false);
        } else {
            bios_char(static_cast<std::uint8_t>(v), false);
        }
    }
}

void draw_row_video(int row) {
    std::uint16_t line[256];
    const int first = (row - 1) * s.width;
    for (int c = 0; c < s.width; ++c)
        line[c] = static_cast<std::uint16_t>(s.colours[first + c] << 8 | pc_glyph(s.cells[first + c]));
    far_copy_words(s.video_segment, static_cast<std::uint16_t>(s.page_offset + (row - 1) * s.columns * 2), line,
                   static_cast<std::uint32_t>(s.width));
}

// The size asked for in KAVRIL_SCREEN ("WxH"); false when unset.
bool wanted_size(int& w, int& h) {
    char value[16];
    if (!environment_value("KAVRIL_SCREEN", value, sizeof value)) return false;
    int a = 0, b = 0;
    const char* p = value;
    while (*p >= '0' && *p <= '9') a = a * 10 + (*p++ - '0');
    // A malformed value returns true with the sizes untouched, so the caller's zeros make
    // console_start() refuse it instead of ignoring it.
    if (*p != 'x' && *p != 'X') return true;
    ++p;
    while (*p >= '0' && *p <= '9') b = b * 10 + (*p++ - '0');
    if (*p != 0) return true;
    w = a;
    h = b;
    return true;
}

bool is_console_device(int handle) {
    regs r;
    r.ax = 0x4400;
    r.bx = static_cast<std::uint32_t>(handle);
    // If DOS cannot tell, the handle counts as the console.
    if (int21(r)) return true;
    const std::uint16_t info = lo(r.dx);
    // Bit 7 marks a character device and bit 1 the console output, so a file or NUL counts as
    // redirected.
    return (info & 0x80) != 0 && (info & 0x02) != 0;
}

void write_handle(int handle, const char* bytes, std::size_t count) {
    regs r;
    r.ax = 0x4000;
    r.bx = static_cast<std::uint32_t>(handle);
    r.cx = static_cast<std::uint32_t>(count);
    r.dx = address(bytes);
    int21(r);
}

// Writes to the error handle directly, since the model may have no cells yet, and ends the program
// with exit code 1.
[[noreturn]] void refuse_size(const char* why) {
    const char* prefix = "KAVRIL_SCREEN: ";
    write_handle(2, prefix, std::strlen(prefix));
    write_handle(2, why, std::strlen(why));
    write_handle(2, "\r\n", 2);
    regs r;
    r.ax = 0x4C01;
    int21(r);
    for (;;) {
    }
}

// Blanks every cell of the real screen (the BIOS's scroll by 0 rows).
// Four registers, all taken as changed (some BIOSes change them), fewer
// bytes inline than through regs.
void clear_whole_screen() {
    std::uint32_t ax = 0x0600, bx = static_cast<std::uint32_t>(s.attribute << 8), cx = 0;
    std::uint32_t dx = static_cast<std::uint32_t>((s.rows - 1) << 8 | (s.columns - 1));
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "cc");
}

}  // namespace

void console_start() {
    regs r;
    r.ax = 0x0F00;
    int10(r);
    s.mode = static_cast<std::uint8_t>(r.ax);
    s.columns = lo(r.ax) >> 8;
    s.page = static_cast<std::uint8_t>(lo(r.bx) >> 8);
    const std::uint8_t last_row = far_peek(bios_data, 0x84);
    s.rows = last_row != 0 ? last_row + 1 : 25;
    if (s.columns < 1) s.columns = 80;
    // The calculator's BIOS reports its 21 columns; its screen has 8 rows
    // (the row count of the BIOS data area is a PC's).
    if (s.columns == 21) s.rows = 8;
    const bool text_mode = s.mode <= 3 || s.mode == 7;
    if (text_mode && s.columns != 21) {
        s.video_segment = s.mode == 7 ? 0xB000 : 0xB800;
        s.page_offset = far_peek_word(bios_data, 0x4E);
    }
    s.cursor_shape = far_peek_word(bios_data, 0x60);
    r = regs{};
    r.ax = 0x0800;
    r.bx = s.page << 8;
    int10(r);
    s.attribute = static_cast<std::uint8_t>(lo(r.ax) >> 8);
    if (s.attribute == 0) s.attribute = 7;

    s.width = s.columns;
    s.height = s.rows;
    int w = 0, h = 0;
    if (wanted_size(w, h)) {
        if (w < 21 || h < 8 || w > s.columns || h > s.rows || w > 255 || h > 255)
            refuse_size("not a size from 21x8 up to the screen's own");
        // As a terminal of that size: narrower than a PC's 80 columns gets
        // the calculator's layout, whose texts are made for 21.
        s.width = w < 80 ? 21 : w;
        s.height = h;
        // The window is all the programs draw: the text of the prompt
        // beside and below it goes, as a terminal's screen is cleared.
        clear_whole_screen();
    }
    s.two_byte_chars = s.width == 21;
    const int count = s.width * s.height;
    s.cells = static_cast<std::uint16_t*>(dos::zalloc(static_cast<std::size_t>(count) * 3));
    if (s.cells == nullptr) refuse_size("no memory for a screen of this size");
    s.colours = reinterpret_cast<std::uint8_t*>(s.cells + count);
    s.out_to_file = !is_console_device(1);
    s.err_to_file = !is_console_device(2);
    console_take_back();
}

void console_render_due() {
    if (s.dirty_first > s.dirty_last) return;
    // At most one drawing per BIOS tick, which keeps frequent calls cheap.
    if (bios_ticks() == s.rendered_at) return;
    console_render();
}

void console_render() {
    s.rendered_at = bios_ticks();
    for (int row = s.dirty_first; row <= s.dirty_last; ++row) {
        if (s.video_segment != 0) draw_row_video(row);
        else draw_row_bios(row);
    }
    s.dirty_first = s.height + 1;
    s.dirty_last = 0;
    // Drawing through the BIOS drags the cursor along, so it is put back here after the rows.
    if (s.drawn_column != s.column || s.drawn_row != s.row) bios_cursor(s.column, s.row);
}

void console_hand_over() {
    console_render();
    bios_cursor(s.column, s.row);
    // Kept for console_resume(), because cursor_hidden is cleared below.
    s.hidden_before_hand_over = s.cursor_hidden;
    if (s.cursor_hidden) {
        regs r;
        r.ax = 0x0100;
        r.cx = s.cursor_shape;
        int10(r);
        s.cursor_hidden = false;
    }
}

void console_take_back() {
    regs r;
    r.ax = 0x0300;
    r.bx = s.page << 8;
    int10(r);
    int row = (lo(r.dx) >> 8) + 1;
    int column = (lo(r.dx) & 0xFF) + 1;
    for (int y = 1; y <= s.height; ++y)
        for (int x = 1; x <= s.width; ++x) {
            std::uint16_t v;  // attribute << 8 | character
            if (s.video_segment != 0) {
                v = far_peek_word(s.video_segment, static_cast<std::uint16_t>(s.page_offset + ((y - 1) * s.columns + x - 1) * 2));
            } else {
                bios_cursor(x, y);
                regs q;
                q.ax = 0x0800;
                q.bx = s.page << 8;
                int10(q);
                v = lo(q.ax);
            }
            const std::uint8_t c = static_cast<std::uint8_t>(v);
            *cell_at(x, y) = c == 0 ? ' ' : c;
            s.colours[(y - 1) * s.width + x - 1] = static_cast<std::uint8_t>(v >> 8);
        }
    s.column = column > s.width ? s.width : column;
    s.row = row > s.height ? s.height : row;
    s.pending_lead = 0;
    s.drawn_column = s.drawn_row = 0;
    s.dirty_first = s.height + 1;
    s.dirty_last = 0;
    bios_cursor(s.column, s.row);
}

void console_resume() {
    console_take_back();
    // What a command wrote beside or below a smaller window is not the
    // programs' to show: it goes, as at the start, and the window is drawn
    // again.
    if (s.width < s.columns || s.height < s.rows) {
        clear_whole_screen();
        touch(1, s.height);
    }
    if (s.hidden_before_hand_over) dos::cursor_off();
}

// Returns the length without trailing blanks and adds no terminator: a row holding "AB" and blanks
// gives 2, though blanks are stored in `out` after it.
std::size_t console_row_bytes(int row, char* out, std::size_t size) {
    std::size_t n = 0;
    std::size_t kept = 0;
    // Leaves room for a two-byte cell in each round.
    for (int c = 1; c <= s.width && n + 2 < size; ++c) {
        const std::uint16_t v = *cell_at(c, row);
        if (v > 0xFF) out[n++] = static_cast<char>(v >> 8);
        out[n++] = static_cast<char>(v);
        if (v != ' ') kept = n;
    }
    return kept;
}

int console_height() { return s.height; }

void console_poked(std::uint32_t linear, std::uint8_t value) {
    if (s.video_segment == 0) return;
    // Below the page, `at` wraps to a huge number and its row is past the window.
    const std::uint32_t at = linear - (static_cast<std::uint32_t>(s.video_segment) * 16 + s.page_offset);
    const std::uint32_t cell = at / 2, columns = static_cast<std::uint32_t>(s.columns);
    const std::uint32_t row = cell / columns, column = cell % columns;
    if (row >= static_cast<std::uint32_t>(s.height) || column >= static_cast<std::uint32_t>(s.width)) return;
    const int i = static_cast<int>(row) * s.width + static_cast<int>(column);
    if (at % 2 != 0) s.colours[i] = value;
    else s.cells[i] = value;
    touch(static_cast<int>(row) + 1, static_cast<int>(row) + 1);
}

}  // namespace dos16

namespace dos {

using namespace dos16;

void console_write(stream to, const char* bytes, std::size_t count) {
    if ((to == stream::out && s.out_to_file) || (to == stream::err && s.err_to_file)) {
        write_handle(to == stream::out ? 1 : 2, bytes, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) write_byte(static_cast<std::uint8_t>(bytes[i]));
}

void console_flush() { console_render(); }

void clear_screen() {
    blank(0, s.width * s.height);
    s.column = s.row = 1;
    s.pending_lead = 0;
    touch(1, s.height);
}

void go_to(int column, int row) {
    // Out-of-range positions are clamped: on 80x25, column 100 of row 0 becomes column 80 of row
    // 1.
    s.column = column < 1 ? 1 : column > s.width ? s.width : column;
    s.row = row < 1 ? 1 : row > s.height ? s.height : row;
    s.pending_lead = 0;
}

void clear_to_end_of_line() {
    blank((s.row - 1) * s.width + s.column - 1, s.row * s.width);
    touch(s.row, s.row);
}

void cursor_off() {
    regs r;
    r.ax = 0x0100;
    // Bit 5 of CH hides the cursor. This takes effect at once, without waiting for a drawing.
    r.cx = 0x2000;
    int10(r);
    s.cursor_hidden = true;
}

text_info read_text_info() {
    text_info t{};
    t.winleft = 1;
    t.wintop = 1;
    t.winright = static_cast<std::uint8_t>(s.width);
    t.winbottom = static_cast<std::uint8_t>(s.height);
    t.attribute = t.normattr = s.attribute;
    t.currmode = s.mode;
    t.screenheight = static_cast<std::uint8_t>(s.height);
    t.screenwidth = static_cast<std::uint8_t>(s.width);
    t.curx = static_cast<std::uint8_t>(s.column);
    t.cury = static_cast<std::uint8_t>(s.row);
    return t;
}

}  // namespace dos
