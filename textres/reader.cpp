#include "textres/reader.h"

#include <cinttypes>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/memory_error.h"
#include "console/memory_figure.h"
#include "console/output.h"
#include "platform/dos.h"
#include "textres/layout.h"

char* launchpath = nullptr;
std::uint16_t* textinfo = nullptr;
char* buftxt = nullptr;
int handletxt = -1;

namespace {

namespace layout = textres::layout;

// The bounds readtxt keeps to: whole entries loaded, and buftxt's size.
std::uint32_t textinfo_entries = 0;
std::uint32_t buftxt_size = 0;

// Normal, read-only, hidden, system and archive files.
constexpr std::uint8_t file_attributes = 0x27;

char* copy_directory(const char* progpath) {
    std::size_t length = std::strlen(progpath);
    while (length > 0 && progpath[length - 1] != '\\') --length;
    auto* dir = static_cast<char*>(dos::zalloc(length + 1));
    if (dir == nullptr) memory_error();
    std::memcpy(dir, progpath, length);
    return dir;
}

// "%s%s" of directory and name; a path that does not fit is left empty,
// which is never found, so the user is asked for the path instead.
void join_path(char* path, const char* dir, const char* name) {
    const std::size_t a = std::strlen(dir);
    const std::size_t b = std::strlen(name);
    if (a + b + 1 > txt_path_size) {
        path[0] = 0;
        return;
    }
    std::memcpy(path, dir, a);
    std::memcpy(path + a, name, b + 1);
}

// Read and seek failures are not reported: a word that cannot be read is 0.
std::uint16_t read_word_at(int handle, std::uint32_t offset) {
    std::uint8_t bytes[layout::word_size] = {0, 0};
    if (dos::file_seek(handle, offset) == 0) (void)dos::file_read(handle, bytes, sizeof bytes);
    return layout::read_word(bytes);
}

int find_and_open(char* path, const char* name) {
    for (;;) {
        dos::find_record found{};
        if (dos::find_first(path, found, file_attributes) != 0) {
            dos::clear_screen();
            print_free_memory();
            print("\n%s missing\npath?:", name);
            string(path, txt_path_input_limit);
            if (ERROR == 1) {
                dos::clear_screen();
                dos::exit_program(1);
            }
            continue;
        }
        const int handle = dos::file_open(path, dos::open_mode::read_only);
        if (handle >= 0) return handle;
        report_error("ERROR openning file");
        anykey();
        path[0] = 0;
    }
}

}  // namespace

int opentxt(const char* progpath, const char* name) {
    launchpath = copy_directory(progpath);
    char path[txt_path_size] = {};
    join_path(path, launchpath, name);
    handletxt = find_and_open(path, name);

    const std::uint16_t max_length = read_word_at(handletxt, layout::max_length_offset);
    const std::uint16_t table_size = read_word_at(handletxt, layout::table_size_offset);

    textinfo = static_cast<std::uint16_t*>(dos::zalloc(table_size));
    if (textinfo == nullptr) {
        print("Mem ERROR 4 textinfo, n %u", static_cast<unsigned>(table_size));
        anykey();
        memory_error();
    }
    // The table is copied byte for byte; a short file leaves zero entries.
    if (dos::file_seek(handletxt, layout::table_offset) == 0)
        (void)dos::file_read(handletxt, textinfo, table_size);
    auto* bytes = reinterpret_cast<std::uint8_t*>(textinfo);
    for (std::size_t w = 0; w < table_size / layout::word_size; ++w)
        textinfo[w] = layout::read_word(bytes + w * layout::word_size);
    textinfo_entries = table_size / layout::entry_size;

    const std::uint32_t need = static_cast<std::uint32_t>(max_length) + 1;
    buftxt = static_cast<char*>(dos::zalloc(need));
    if (buftxt == nullptr) {
        print("Not enougth mem for buftxt, need %" PRIu32, need);
        anykey();
        memory_error();
    }
    buftxt_size = need;
    return 0;
}

// The file is not checked, so readtxt keeps its own bounds: a text number
// beyond the table gives an empty text, and a text longer than the header's
// maximum is cut to what buftxt holds. A failed seek gives an empty text,
// and a short read keeps only the bytes read.
char* readtxt(std::uint16_t n) {
    static char nothing[1] = {0};
    if (buftxt == nullptr) return nothing;
    buftxt[0] = 0;
    if (n >= textinfo_entries) return buftxt;
    const std::uint16_t position = textinfo[layout::entry_words * n + 1];
    std::uint32_t length = textinfo[layout::entry_words * n + 2];
    if (length > buftxt_size - 1) length = buftxt_size - 1;
    if (dos::file_seek(handletxt, position) != 0) return buftxt;
    std::int32_t got = length == 0 ? 0 : dos::file_read(handletxt, buftxt, length);
    if (got < 0) got = 0;
    buftxt[got] = 0;
    return buftxt;
}
