// The memory tool: its menu, the page view (F1) and writing a string at a
// place chosen in a dump view (F3). The search (F2) is memory_search.cpp.
#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/memory_tool.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

// Texts: 172 the tool menu (a plain line); 177 the line length prompt; 178
// before the view; 179 the string prompt; 180 after writing (double bytes
// written).

namespace {

constexpr int page_bytes = 147;  // seven rows of 21 columns above the status row
constexpr std::int16_t longest_string = 255;  // string() may store 256 characters

// F1: the next view starts at the last byte of the page shown.
void view_pages(memory_address& current) {
    dos::clear_screen();
    current = normalise(memory_view(current.segment, current.offset, page_bytes, 1, 1, 1));
}

// F3: a dump line of the typed length from row 3; after Enter the typed
// string is written from the first byte of the line shown.
void write_string(memory_address& current) {
    dos::clear_screen();
    textres::print_text(177);
    int length = static_cast<int>(number(255, 3));
    if (length == 0) length = 1;  // also after a cancel
    textres::print_text(178);
    const double last = memory_view(current.segment, current.offset, length, 0, 1, 3);
    current = normalise(last - length + 1);
    // The view's line and the string typed may each fill their last row.
    textres::print_text_after_line(179);
    char typed[longest_string + 2] = {};
    const auto count = static_cast<int>(string(typed, longest_string));
    if (ERROR == 0) {
        const double written = write_memory(typed, count, current.segment, current.offset);
        textres::print_text_after_line(180, {written});
    }
    anykey();
}

}  // namespace

void memory_ops() {
    memory_address current;
    for (;;) {
        dos::clear_screen();
        put_line(readtxt(172));
        switch (dos::wait_key()) {
        case keys::F1: view_pages(current); break;
        case keys::F3: write_string(current); break;
        case keys::F2: search_memory(current); break;
        default: return;
        }
    }
}
