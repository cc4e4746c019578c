// The number tools menu. Text 46, a plain line, lists the keys.
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/reader.h"

namespace {
void show_number_tools_menu() {
    dos::clear_screen();
    put_line(readtxt(46));
}
}  // namespace

void number_tools() {
    show_number_tools_menu();
    for (;;) {
        const dos::key_code key = anykey();
        switch (key) {
        case keys::F1: factorize(); break;
        case keys::F2: convert_base(); break;
        case keys::F3: euclid_division(); break;
        case keys::F4: gcd_lcm(); break;
        case keys::ESC:
        case keys::CANCEL: return;
        default: continue;  // other keys leave the menu as it is
        }
        show_number_tools_menu();
    }
}
