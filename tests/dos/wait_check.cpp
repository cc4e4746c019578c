// WAITS.COM: every wait of the DOS backend that lets time pass shows what
// was written before it. Each check writes a mark, waits, and reads the
// mark back from text video memory (B800:0000, an 80-column colour text
// screen), not from the backend's own copy of the screen.
#include <cstdint>

#include "console/output.h"
#include "platform/dos.h"
#include "tests/dos/delay_check.h"

namespace {

constexpr std::uint16_t video = 0xB800;
constexpr int columns = 80;

// True when the screen shows `mark` just left of the cursor.
bool shown_before_cursor(const char* mark, int length) {
    const dos::text_info t = dos::read_text_info();
    for (int i = 0; i < length; ++i) {
        const int column = t.curx - length + i;  // 1-based
        const auto at = static_cast<std::uint16_t>(((t.cury - 1) * columns + column - 1) * 2);
        if (dos::peek_byte(video, at) != static_cast<std::uint8_t>(mark[i])) return false;
    }
    return true;
}

void report(bool shown) { print(" %s\n", shown ? "shown" : "NOT SHOWN"); }

// The BIOS tick count goes on: the key checks draw at most once a tick.
void wait_for_next_tick() {
    const std::uint8_t first = dos::peek_byte(0x0040, 0x006C);
    while (dos::peek_byte(0x0040, 0x006C) == first) {
    }
}

}  // namespace

int program_main(int, char**) {
    dos::clear_screen();
    print("delay: mark D1");
    dos::delay_ms(1);
    report(shown_before_cursor("D1", 2));

    print("timed key wait: mark W2");
    dos::wait_key_ms(1);
    report(shown_before_cursor("W2", 2));

    // A long computation: no wait at all, only key checks.
    print("key check: mark K3");
    wait_for_next_tick();
    dos::key_waiting();
    report(shown_before_cursor("K3", 2));

    check_delay();
    return 0;
}
