// explorer's file operations: a help page, a search that shows the details
// of each match (to view or run it), and a prompt that runs a typed name.
// Every other key hands back to kavril.
#include <cstdint>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

namespace {

// Plain files and directories; no volume labels.
constexpr std::uint8_t search_mask = 0x37;
// string() with limit 127 stores 128 characters and a terminator.
constexpr std::int16_t path_limit = 127;

// Search: the pattern, then one match after another until the end of the
// matches or a cancel key.
void search_files(char (&path)[129]) {
    char execpath[141];  // the directory part of path and a 12-character name
    dos::find_record ff{};
    dos::clear_screen();
    put_text("Find :");
    string(path, path_limit);
    int fsearres = dos::find_first(path, ff, search_mask);
    for (bool shown = false;; shown = true) {
        if (ERROR != 0) return;
        if (fsearres != 0) {
            // Below the pattern (which may have filled its row), or on a
            // screen of its own after a match's details, whose last row it
            // would scroll away.
            if (shown) dos::clear_screen();
            else put_text(after_line("\n"));
            report_error("Error");
            anykey();
            return;
        }
        returnfindpath(path, execpath, sizeof execpath, ff);
        print_file_info(ff, path);
        const dos::key_code key = anykey();
        if (keys::is_cancel(key)) return;
        if (key == keys::F4) {
            dos::clear_screen();
            execute(execpath);
        } else if (key == keys::F2) {
            view_file(execpath, ff.size);
        } else {
            fsearres = dos::find_next(ff);
        }
    }
}

}  // namespace

void print_file_info(const dos::find_record& ffp, const char* p) {
    const int seconds = (ffp.time & 0x1F) * 2;
    const int minutes = (ffp.time >> 5) & 0x3F;
    const int hours = (ffp.time >> 11) & 0x1F;
    const int day = ffp.date & 0x1F;
    const int month = (ffp.date >> 5) & 0x0F;
    const int year = ((ffp.date >> 9) & 0x7F) + 1980;
    dos::clear_screen();
    // The pattern gets what row 1 holds after its label short of the last
    // column: a longer one would wrap (a full row, too, with its line
    // end), and the rows printed from row 3 on would overwrite the found
    // name. Its end is shown then, the name part, after "...".
    const std::size_t room = static_cast<std::size_t>(dos::read_text_info().screenwidth) - 10;
    const std::size_t length = std::strlen(p);
    if (length <= room || room <= 3) print("Find   : %s\nResult : %s", p, ffp.name);
    else print("Find   : ...%s\nResult : %s", p + length - (room - 3), ffp.name);
    dos::go_to(1, 3);
    // The size as the unsigned 32-bit count it is: a file of 2 GiB or more
    // does not show as negative.
    print("Size   : %lu\nTime   : %d:%d:%d\nDate   : %d,%d,%d\nAttribute :", static_cast<unsigned long>(ffp.size),
          hours, minutes, seconds, day, month, year);
    constexpr struct {
        std::uint8_t bit;
        char letter;
    } letters[] = {{dos::FA_RDONLY, 'R'}, {dos::FA_HIDDEN, 'H'}, {dos::FA_SYSTEM, 'S'}, {dos::FA_DIREC, 'D'},
                   {dos::FA_ARCH, 'A'}};
    for (const auto& l : letters)
        if ((ffp.attrib & l.bit) != 0) put_char(l.letter);
    dos::go_to(1, 7);
    put_text("F4: Execute F2: view\nFind next ?");
}

void file_ops() {
    char path[129] = "";
    for (;;) {
        ERROR = 0;
        path[0] = 0;
        dos::clear_screen();
        put_text("File operation\n[F1] Info\n[F2] Create a file\n[F3] Search for files\n\n[F4] Execute a prog\n");
        const dos::key_code key = anykey();
        if (key == keys::F1) {
            dos::clear_screen();
            put_text("Use [VARS] key to\nprint a ':'\nUse [OPTN] key to\nprint a '\\'\nUse [CTRL] key to\nprint a '*'");
            anykey();
        } else if (key == keys::F3) {
            search_files(path);
        } else if (key == keys::F4) {
            // A cancelled input runs nothing: Esc is no way to start a
            // program. An empty name fails with the report.
            dos::clear_screen();
            put_text("Execute :");
            string(path, path_limit);
            if (ERROR == 0) execute(path);
        } else {
            // F2 too: creating a file is only a menu line. When there is
            // nothing to hand back to (explorer started alone), the program
            // ends as the file list does: the menu again would leave no
            // key but Ctrl-C to get out.
            hand_back();
            dos::exit_program(1);
        }
    }
}
