/*
 * Prepares the screen and texts, then runs a loop that hands each menu key to its tool.
 * kavril_start must come first, since it opens the text file the menu is read from. A tool that
 * returns brings the menu back; a cancel key clears the screen and exits with code 0.
 */
#include "kavril/kavril.h"

#include <cstdio>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/menu.h"
#include "kavril/screen_info.h"
#include "kavril/tools.h"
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
    // A first argument starting with '0' keeps the default file, so a second one, which skips the
    // splash, can be given without naming a file.
    const char* name = (argc < 2 || argv[1][0] == '0') ? default_text_file : argv[1];
    opentxt(argv[0], name);
    // Copied because launch_explorer passes it on after closing the text file; two characters fit
    // and more are cut.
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
        // Scan code in the high byte, character in the low: 0x0231 is 02h and '1' (31h).
        case 0x0231:  // 1
            dos::clear_screen();
            put_line(readtxt(5));
            key_inspector();
            break;
        case 0x0332:  // 2
            dos::clear_screen();
            char_table();
            break;
        case 0x0433: date_time(); break;                 // 3
        // No break: launch_explorer ends in an exit even when the hand-over fails, so the next
        // case is not reached.
        case 0x0534: launch_explorer(argv[0], "1");      // 4
        case 0x0635: command_prompt(); break;            // 5
        case 0x0736: memory_ops(); break;                // 6
        case 0x0837: port_explorer(0); break;            // 7
        case 0x0938: number_tools(); break;              // 8
        case 0x0A39: screen_info(1); break;              // 9
        case 0x1E41: game_menu(); break;                 // A
        case 0x3042: launch_explorer(argv[0], nullptr);  // B
        case 0x2E43: read_pages(); break;                // C
        case keys::F1: factorize(); break;
        case keys::F2: convert_base(); break;
        case keys::F3: euclid_division(); break;
        case keys::F4: gcd_lcm(); break;
        case keys::ESC:
        case keys::CANCEL:
            dos::clear_screen();
            dos::exit_program(0);
        default:
            break;  // any other key shows the menu again
        }
    }
}
