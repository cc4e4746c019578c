// explorer's file viewer: 147-byte pages (seven rows of the calculator's
// screen) shown as characters, with the position on the status line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

namespace {

constexpr int page_size = 147;
// The furthest a 32-bit file position reaches.
constexpr double last_position = 4294967295.0;

// The character shown for each byte: the byte itself, except the control
// bytes that would act on the screen and the calculator's two-byte lead-ins,
// shown as ".", and a carriage return, shown as the character 0xD9.
std::array<char, 256> make_newASCII() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char>(b);
    for (int b : {0x00, 0x07, 0x08, 0x09, 0x0A, 0x1A, 0xF6, 0xF7, 0xFF}) table[static_cast<std::size_t>(b)] = '.';
    table[0x0D] = static_cast<char>(0xD9);
    return table;
}

// Reads the page at `offset` into `filecontent`; false when it cannot be
// read: the read failed, or the position lies before the start of the file
// (a file shorter than a page, after Down). Beyond what a 32-bit position
// reaches there is nothing to read, as beyond the end of the file. Either
// way the page keeps its bytes.
bool read_page(int handle, double offset, char* filecontent) {
    if (offset < 0) return false;
    if (offset > last_position) return true;
    return dos::file_seek(handle, static_cast<std::uint32_t>(offset)) == 0 &&
           dos::file_read(handle, filecontent, page_size) >= 0;
}

// `text` alone on the status row, row 8.
void show_on_status_row(const char* text) {
    dos::go_to(1, 8);
    dos::clear_to_end_of_line();
    put_text(text);
}

void show_error_row() {
    dos::go_to(1, 7);
    dos::clear_to_end_of_line();
    put_text("Error while reading");
}

// The status line: the position after the page and the page's last byte.
// The position is always written whole (from a million on "%g" would write
// it in e-notation, rounded), and the line stops short of row 8's last
// column, whose writing would scroll the screen: a position of many digits
// pushes the key hint out rather than the page up.
void print_status(double position, unsigned last_byte) {
    constexpr std::size_t status_width = 20;
    char status[48];
    std::snprintf(status, sizeof status, "%5.0f (%3u) F2: go", position, last_byte);
    status[status_width] = 0;
    show_on_status_row(status);
}

}  // namespace

void view_file(const char* execpath, std::uint32_t size) {
    const std::array<char, 256> newASCII = make_newASCII();
    const double S = size;
    char filecontent[page_size + 1];
    std::memset(filecontent, 0, sizeof filecontent);
    double offset = 0;
    dos::clear_screen();
    const int handle = dos::file_open(execpath, dos::open_mode::read_only);
    dos::go_to(1, 1);
    // Leaving is a state of its own: S - 147 is -1 for a file of 146 bytes.
    bool leave = false;
    while (!leave) {
        const bool read = read_page(handle, offset, filecontent);
        print_status(offset + page_size, static_cast<unsigned char>(filecontent[page_size - 1]));
        for (int i = 0; i < page_size; ++i)
            filecontent[i] = newASCII[static_cast<unsigned char>(filecontent[i])];
        filecontent[page_size] = 0;
        dos::go_to(1, 1);
        put_bytes(filecontent, page_size);
        // A failed read is said on the page's last row, once the page is
        // drawn: printed where the cursor stands it would be overwritten by
        // the page, or scroll the screen from row 8, and on the status row
        // it would hide the position. The page holds kept bytes only.
        if (!read) show_error_row();

        const dos::key_code key = anykey();
        if (key == keys::UP) {
            offset = offset - page_size > 0 ? offset - page_size : 0;
        } else if (key == keys::DOWN) {
            offset = offset + page_size < S - page_size ? offset + page_size : S - page_size;
        } else if (key == keys::LEFT) {
            if (offset > 0) offset -= 1;
        } else if (key == keys::RIGHT) {
            if (offset < S - page_size) offset += 1;
        } else if (key == keys::F2) {
            show_on_status_row("Value:");
            offset = static_cast<double>(number(S - page_size, 10));
        } else if (keys::is_cancel(key)) {
            leave = true;
        }
    }
    if (handle >= 0) dos::file_close(handle);
}
