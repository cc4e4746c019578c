// The BIOS keyboard (int 16h): the codes as the BIOS gives them, the
// calculator's own included. In the test mode keys come from the key file.
#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos {

using namespace dos16;

key_code wait_key() {
    console_render();
    if (test_mode()) return test_next_key();
    regs r;
    r.ax = 0x0000;
    int16(r);
    return lo(r.ax);
}

bool detail::confirm_key_waiting() {
    if (test_mode()) return test_key_waiting();
    regs r;
    r.ax = 0x0100;
    bool none;
    // The answer is the zero flag: set when no key is waiting.
    asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp" : "=@ccz"(none), "+a"(r.ax) : : "memory", "cc");
    return !none;
}

bool wait_key_ms(unsigned milliseconds) {
    console_render();
    // Slices of 10 ms: a key is noticed at once, and the wait itself is
    // the BIOS's (which lets a multitasking host run something else).
    for (;;) {
        if (key_waiting()) return true;
        if (milliseconds == 0) return false;
        const unsigned slice = milliseconds < 10 ? milliseconds : 10;
        delay_ms(slice);
        milliseconds -= slice;
    }
}

}  // namespace dos
