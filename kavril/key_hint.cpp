#include "kavril/key_hint.h"

#include "console/input.h"
#include "textres/print_text.h"

dos::key_code anykey_with_hint(std::uint16_t hint) {
    dos::console_flush();
    const dos::text_info at = dos::read_text_info();
    textres::print_text(hint);
    const dos::key_code key = anykey();
    dos::go_to(at.curx, at.cury);
    dos::clear_to_end_of_line();
    return key;
}
