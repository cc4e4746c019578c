// The rewrite: the whole prepared file goes to a replacement of the
// original, which takes the original's place only after every write
// succeeded. Any failure gives it up, so the file is either the new one or
// the old one, never a mix; what failed is said exactly.
#include <cerrno>
#include <cinttypes>

#include "console/output.h"
#include "platform/dos.h"
#include "strindex/steps.h"
#include "textres/layout.h"

namespace strindex {
namespace {

namespace layout = textres::layout;

constexpr const char* not_rewritten = "\nERROR: the file was not rewritten, it is left as it was";
constexpr const char* not_put_back = "\nERROR: the file was not rewritten and could not be put back as it was";

// One write; false when not all of it was stored, with the reason of the
// first such write kept in `first_error`.
bool write_all(int handle, const void* bytes, std::uint32_t count, std::int32_t& written, int& first_error) {
    written = count == 0 ? 0 : dos::file_write(handle, bytes, count);
    if (written >= 0 && static_cast<std::uint32_t>(written) == count) return true;
    if (first_error == 0) first_error = dos::error_code() != 0 ? dos::error_code() : EIO;
    return false;
}

}  // namespace

bool rewrite(int original, const char* path, std::uint16_t table_size, std::uint16_t maxsize,
             const std::uint8_t* table, const std::uint8_t* body, std::uint32_t body_length) {
    // The file read is the file rewritten, whatever its name stands for now.
    const int handle = dos::file_create_replacement_of(original, path);
    if (handle < 0) {
        dos::file_close(original);
        print("\n");
        report_error("ERROR preparing the rewrite");
        print("%s", not_rewritten);
        return false;
    }
    bool ok = true;
    int first_error = 0;
    std::int32_t n = 0;
    std::uint8_t word[layout::word_size];

    layout::write_word(word, table_size);
    ok = write_all(handle, word, sizeof word, n, first_error) && ok;
    if (n < 0) print("\nError append");
    else print("\nsize of text info written !, %" PRId32 " bytes written, size=%d", n, static_cast<int>(table_size));

    layout::write_word(word, maxsize);
    ok = write_all(handle, word, sizeof word, n, first_error) && ok;
    if (n < 0) print("\nError append");
    else print("\nMax size of a string written !, %" PRId32 " bytes written, max size=%d", n, static_cast<int>(maxsize));

    ok = write_all(handle, table, table_size, n, first_error) && ok;
    if (n < 0) print("\nError append");
    else print("\nBeginning of file (text info) written !, %" PRId32 " bytes written", n);

    ok = write_all(handle, layout::marker_line, layout::marker_line_size, n, first_error) && ok;

    ok = write_all(handle, body, body_length, n, first_error) && ok;
    if (n < 0) print("\nError append");
    else print("\nALL File written !, %" PRId32 " bytes written", n);

    // Only a complete file, safely on disk, takes the original's place.
    if (ok && dos::file_commit_replacement(handle) == 0) return true;
    // The report on a line of its own, not after the last count printed.
    print("\n");
    report_error("ERROR writing file", ok ? dos::error_code() : first_error);
    if (dos::file_abandon_replacement(handle) != 0) {
        report_error("ERROR putting the file back");
        print("%s", not_put_back);
        return false;
    }
    print("%s", not_rewritten);
    return false;
}

}  // namespace strindex
