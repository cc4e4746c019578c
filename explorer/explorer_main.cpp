// explorer's entry: the command line, the drive range and pattern kept from
// one visit of the file list to the next, and the hand-back to kavril.
#include <cstdio>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "console/screen_query.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

char tpath[256];
char tofind[18] = "*.exe";

void hand_back() {
    const char* const args[] = {tpath, "0", "nosplash", nullptr};
    dos::replace_program(tpath, args);
}

int explorer_main(int argc, char** argv) {
    dos::cursor_off();
    dos::clear_screen();
    if (argc == 1) {
        put_text("KAVRIL EXPLORER 1.1");
        anykey();
    }
    CASIO = testifcasio();
    // A return path that does not fit is not cut to some other program's
    // name: it is left empty, so that the hand-back fails.
    if (argc > 1 && std::strlen(argv[1]) < sizeof tpath) std::strcpy(tpath, argv[1]);
    else tpath[0] = 0;
    if (argc == 4) file_ops();

    // string() with limit 1 stores up to two characters and a terminator;
    // only the first one is a drive letter.
    char start[3] = "A";
    char end[3] = "Z";
    if (argc == 3) {
        // A one-character range ends at its terminator: no drive at all.
        start[0] = argv[2][0];
        end[0] = argv[2][0] != 0 ? argv[2][1] : 0;
    }
    for (;;) {
        const std::int16_t return_value =
            explorerP(static_cast<unsigned char>(start[0]), static_cast<unsigned char>(end[0]));
        put_text("\nReturned in main function");
        if (return_value == static_cast<std::int16_t>(keys::F1)) {
            dos::clear_screen();
            put_text("Enter start drive:");
            string(start, 1);
            put_text("\nEnter end drive:");
            string(end, 1);
        } else if (return_value == static_cast<std::int16_t>(keys::F2)) {
            dos::clear_screen();
            put_text("Search ? :");
            string(tofind, 16);
        } else {
            // The list did not fit: a user who came from kavril goes back
            // there rather than to the DOS prompt.
            if (tpath[0] != 0) hand_back();
            return 0;
        }
    }
}
