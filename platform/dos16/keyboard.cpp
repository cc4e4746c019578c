// The BIOS keyboard (int 16h): the codes as the BIOS gives them, the
// calculator's own included, with the PC's keys made the codes the host
// gives for them, and Ctrl-C and Ctrl-Break ending the program. In the
// test mode keys come from the key file, typed into the BIOS's buffer and
// read back from it.
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos {

using namespace dos16;

namespace {

bool ctrl_c_is_key = false;

// The enhanced keyboard's services (10h, 11h) where the BIOS says it has
// one (a 101/102-key keyboard, bit 4 at 0040:0096): they give F11, F12 and
// the grey keys, which the first services (00h, 01h) drop or change.
std::uint32_t service(std::uint32_t first) {
    return first | (far_peek(bios_data, 0x96) & 0x10) << 8;
}

}  // namespace

key_code wait_key() {
    console_render();
    regs r;
    if (test_mode()) {
        // The key file's key goes through the BIOS as a typed key would.
        r.cx = test_next_key();
        r.ax = 0x0500;
        int16(r);
    }
    r.ax = service(0x0000);
    int16(r);
    const key_code key = pc::from_enhanced_bios(lo(r.ax));
    // Ctrl-C (and Ctrl-Break, which the BIOS gives as the code 0) ends the
    // program at once, with the host's status for it.
    if ((key == 0x2E03 || key == 0) && !ctrl_c_is_key) exit_program(130);
    return key;
}

void ctrl_c_as_key(bool on) { ctrl_c_is_key = on; }

bool detail::confirm_key_waiting() {
    // A long computation looks for keys often: its progress is shown here.
    console_render_due();
    if (test_mode()) return test_key_waiting();
    regs r;
    r.ax = service(0x0100);
    bool none;
    // The answer is the zero flag: set when no key is waiting.
    asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp" : "=@ccz"(none), "+a"(r.ax) : : "memory", "cc");
    return !none;
}

bool wait_key_ms(unsigned milliseconds) { return timed_wait(milliseconds, true); }

}  // namespace dos
