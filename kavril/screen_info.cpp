#include "kavril/screen_info.h"

#include "console/input.h"
#include "console/output.h"
#include "platform/dos.h"
#include "textres/print_text.h"

// Texts: 30 (eight ints: left, top, right, bottom, attribute, normal
// attribute, video mode, screen height); 38 (three ints: screen width,
// cursor column, cursor row). When the platform has a word on the
// hardware (the real one asked for on a host), it stands on the last row
// of the first screen and is cleared before text 38 goes on from where
// text 30 ended.
std::int16_t screen_info(std::int16_t show) {
    dos::clear_screen();
    const dos::text_info info = dos::read_text_info();
    if (show != 0) {
        auto i = [](std::uint8_t v) { return static_cast<std::int16_t>(v); };
        textres::print_text(30, {i(info.winleft), i(info.wintop), i(info.winright), i(info.winbottom),
                                 i(info.attribute), i(info.normattr), i(info.currmode), i(info.screenheight)});
        const char* note = dos::hardware_note();
        dos::text_info after{};  // where text 38 goes on
        if (note != nullptr) {
            after = dos::read_text_info();
            dos::go_to(1, 8);
            put_text(note);
        }
        anykey();
        if (note != nullptr) {
            dos::go_to(1, 8);
            dos::clear_to_end_of_line();
            dos::go_to(after.curx, after.cury);
        }
        textres::print_text(38, {i(info.screenwidth), i(info.curx), i(info.cury)});
        anykey();
    }
    return info.winright;
}
