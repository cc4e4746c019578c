// The read-back of the file as it now stands, and the table listing.
#include <cinttypes>
#include <cstring>

#include "console/output.h"
#include "platform/dos.h"
#include "strindex/steps.h"
#include "textres/layout.h"

namespace strindex {

namespace layout = textres::layout;

bool self_test(const char* path, std::uint8_t* table, std::uint32_t table_size) {
    print("\n\nTesting the operation...");
    std::memset(table, 0, table_size);
    const int handle = dos::file_open(path, dos::open_mode::read_only);
    if (handle < 0) report_error("ERROR openning file");
    print("\nMaxsize of a string: %u", static_cast<unsigned>(read_word_at(handle, layout::max_length_offset)));
    const std::uint16_t stored = read_word_at(handle, layout::table_size_offset);
    print("\nSize of textinfo: %u\nReady to test textinfo !\nPress a key", static_cast<unsigned>(stored));
    if (handle < 0) return false;
    // Never more than the table holds, whatever the file says.
    const std::uint32_t count = stored < table_size ? stored : table_size;
    if (count > 0 && dos::file_seek(handle, layout::table_offset) == 0) (void)dos::file_read(handle, table, count);
    dos::file_close(handle);
    return true;
}

void list_table(const std::uint8_t* table, std::uint32_t texts, std::uint16_t maxsize) {
    // What kavril's reader takes for this file: the table and a text buffer.
    const std::uint32_t reader_memory = texts * layout::entry_size + maxsize + 1;
    for (std::uint32_t k = 0; k < texts; ++k) {
        const layout::entry e = layout::read_entry(table + k * layout::entry_size);
        print("\n%4u %6u %6u   %6" PRIu32 " bytes allocated, maxsize=%4u", static_cast<unsigned>(e.number),
              static_cast<unsigned>(e.position), static_cast<unsigned>(e.length), reader_memory,
              static_cast<unsigned>(maxsize));
    }
}

}  // namespace strindex
