// Finding and opening the text file, with the missing-file prompt.
#include <cinttypes>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/memory_figure.h"
#include "console/output.h"
#include "platform/dos.h"
#include "strindex/steps.h"
#include "textres/layout.h"

namespace strindex {
namespace {

// Normal, read-only, hidden, system and archive files.
constexpr std::uint8_t file_attributes = 0x27;

// path = curpath + dat_file, curpath being launchpath up to its last
// backslash (empty without one). A path that does not fit is left empty,
// which is never found, so the user is asked for it.
void form_path(const char* launchpath, const char* dat_file, char* path) {
    std::size_t dir = std::strlen(launchpath);
    while (dir > 0 && launchpath[dir - 1] != '\\') --dir;
    const std::size_t name = std::strlen(dat_file);
    if (dir + name + 1 > path_size) {
        path[0] = 0;
        return;
    }
    char curpath[path_size];
    std::memcpy(curpath, launchpath, dir);
    curpath[dir] = 0;
    std::memcpy(path, curpath, dir);
    std::memcpy(path + dir, dat_file, name + 1);
}

}  // namespace

located locate_file(const char* launchpath, const char* dat_file, char* path) {
    form_path(launchpath, dat_file, path);
    for (;;) {
        // A rewrite cut short may have left the file under another name.
        dos::file_mend_rewrite(path);
        dos::find_record found{};
        if (dos::find_first(path, found, file_attributes) != 0) {
            dos::clear_screen();
            print_free_memory();
            print("\n%s missing\npath?:", dat_file);
            string(path, path_input_limit);
            if (ERROR == 1) {
                print("\nKAVRIL can't run without this file");
                anykey();
                dos::clear_screen();
                dos::exit_program(1);
            }
            continue;
        }
        const int handle = dos::file_open(path, dos::open_mode::read_write);
        if (handle >= 0) {
            // Opening may have undone a rewrite that was killed half-way,
            // so the size is the directory entry's as it is now.
            (void)dos::find_first(path, found, file_attributes);
            return {handle, found.size};
        }
        report_error("ERROR openning file");
        anykey();
        path[0] = 0;
    }
}

std::uint16_t read_word_at(int handle, std::uint32_t offset) {
    std::uint8_t bytes[textres::layout::word_size] = {0, 0};
    if (handle >= 0 && dos::file_seek(handle, offset) == 0) (void)dos::file_read(handle, bytes, sizeof bytes);
    return textres::layout::read_word(bytes);
}

}  // namespace strindex
