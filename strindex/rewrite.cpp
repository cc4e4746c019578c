// The rewrite: the whole prepared file goes to a replacement beside the
// original, which takes the original's place only after every write
// succeeded. Any failure abandons it, so the file is never lost.
#include <cinttypes>

#include "console/output.h"
#include "platform/dos.h"
#include "strindex/steps.h"
#include "textres/layout.h"

namespace strindex {
namespace {

namespace layout = textres::layout;

// One write; true when all of it was stored.
bool write_all(int handle, const void* bytes, std::uint32_t count, std::int32_t& written) {
    written = count == 0 ? 0 : dos::file_write(handle, bytes, count);
    return written >= 0 && static_cast<std::uint32_t>(written) == count;
}

}  // namespace

bool rewrite(const char* path, std::uint16_t table_size, std::uint16_t maxsize, const std::uint8_t* table,
             const std::uint8_t* body, std::uint32_t body_length) {
    const int handle = dos::file_create_replacement(path);
    if (handle < 0) {
        report_error("ERROR openning file");
        return false;
    }
    bool ok = true;
    std::int32_t n = 0;
    std::uint8_t word[layout::word_size];

    layout::write_word(word, table_size);
    ok = write_all(handle, word, sizeof word, n) && ok;
    if (n < 0) print("\nError append");
    else print("\nsize of text info written !, %" PRId32 " bytes written, size=%d", n, static_cast<int>(table_size));

    layout::write_word(word, maxsize);
    ok = write_all(handle, word, sizeof word, n) && ok;
    if (n < 0) print("\nError append");
    else print("\nMax size of a string written !, %" PRId32 " bytes written, max size=%d", n, static_cast<int>(maxsize));

    ok = write_all(handle, table, table_size, n) && ok;
    if (n < 0) print("\nError append");
    else print("\nBeginning of file (text info) written !, %" PRId32 " bytes written", n);

    ok = write_all(handle, layout::marker_line, layout::marker_line_size, n) && ok;

    ok = write_all(handle, body, body_length, n) && ok;
    if (n < 0) print("\nError append");
    else print("\nALL File written !, %" PRId32 " bytes written", n);

    if (!ok) {
        dos::file_abandon_replacement(handle);
        return false;
    }
    if (dos::file_commit_replacement(handle) != 0) {
        report_error("ERROR writing file");
        return false;
    }
    return true;
}

}  // namespace strindex
