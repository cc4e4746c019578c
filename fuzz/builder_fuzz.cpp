// An arbitrary file through strindex. A file that was rewritten must hold
// the prepared layout and come out of a second run byte for byte the same;
// any other run must leave it as it was.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "strindex/strindex.h"
#include "textres/layout.h"

namespace {

namespace layout = textres::layout;

std::uint16_t word_of(const std::string& f, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(f[at]) | static_cast<std::uint8_t>(f[at + 1]) << 8);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Header, table, marker line, and every entry describing one "@...$" of the body.
void check_layout(const std::string& f) {
    check(f.size() >= layout::header_size && f.size() < layout::file_limit);
    const std::uint16_t table_size = word_of(f, 0);
    check(table_size % layout::entry_size == 0);
    const std::uint32_t body = layout::body_start(table_size);
    check(body <= f.size());
    check(f.compare(layout::header_size + table_size, layout::marker_line_size, layout::marker_line) == 0);
    std::uint16_t longest = 0;
    std::uint32_t previous_end = body;
    for (std::uint32_t k = 0; k < table_size / layout::entry_size; ++k) {
        const std::size_t at = layout::table_offset + k * layout::entry_size;
        const std::uint16_t number = word_of(f, at);
        const std::uint16_t position = word_of(f, at + 2);
        const std::uint16_t length = word_of(f, at + 4);
        check(number == k);
        check(position > previous_end);
        check(position + length < f.size());
        check(f[position - 1] == layout::text_open && f[position + length] == layout::text_close);
        check(std::memchr(f.data() + position, layout::text_close, length) == nullptr);
        previous_end = position + length;
        if (length > longest) longest = length;
    }
    check(word_of(f, 2) == longest);
}

char program[] = "C:\\FUZZ\\STRINDEX.EXE";
char name[] = "K_TEXT.DAT";
char* argv[] = {program, name, nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 70000) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::reset(data, size, size % 2 == 0);
    const int status = fuzz::run(strindex_main, 2, argv);
    const std::string once = fuzz::file();
    if (once == input) return 0;  // refused, or rewritten to the same bytes
    // Rewritten: listed (status 0) or Esc at the last key (status 1).
    check(status == 0 || status == 1);
    check_layout(once);
    fuzz::reset(reinterpret_cast<const std::uint8_t*>(once.data()), once.size(), true);
    check(fuzz::run(strindex_main, 2, argv) == 0);
    check(fuzz::file() == once);
    return 0;
}
