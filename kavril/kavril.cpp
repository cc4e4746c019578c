#include "kavril/kavril.h"

#include <cstdio>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "kavril/menu.h"
#include "kavril/screen_info.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

char drive_range[3];

namespace {
constexpr const char* default_text_file = "K_TEXT.DAT";
constexpr std::int16_t main_menu_rows = 12;
}  // namespace

// Texts: 0 the splash (a format without arguments); 1 the drive range;
// 4 the main menu (12 items).
void kavril_start(int argc, char** argv) {
    if (screen_info(0) != 21) CASIO = 0;
    dos::cursor_off();
    const char* name = (argc < 2 || argv[1][0] == '0') ? default_text_file : argv[1];
    opentxt(argv[0], name);
    std::snprintf(drive_range, sizeof drive_range, "%s", readtxt(1));
    dos::clear_screen();
    if (argc < 3) {
        textres::print_text(0);
        anykey();
    }
}

int kavril_main(int argc, char** argv) {
    kavril_start(argc, argv);
    for (;;) {
        const dos::key_code key = show_menu(main_menu_rows, readtxt(4));
        switch (key) {
        case 0x0A39:  // 9
            screen_info(1);
            break;
        case keys::ESC:
        case keys::CANCEL:
            dos::clear_screen();
            dos::exit_program(0);
        default:
            // The other tools' keys redraw the menu until their tools exist.
            break;
        }
    }
}
