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
    // A long computation looks for keys often: its progress is shown here.
    console_render_due();
    if (test_mode()) return test_key_waiting();
    regs r;
    r.ax = 0x0100;
    bool none;
    // The answer is the zero flag: set when no key is waiting.
    asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp" : "=@ccz"(none), "+a"(r.ax) : : "memory", "cc");
    return !none;
}

bool wait_key_ms(unsigned milliseconds) { return timed_wait(milliseconds, true); }

}  // namespace dos
