// Date and time through DOS; the waits that let time pass, through the BIOS.
#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos16 {

std::uint32_t bios_ticks() {
    std::uint32_t t = 0;
    for (int i = 3; i >= 0; --i) t = t << 8 | far_peek(bios_data, static_cast<std::uint16_t>(0x6C + i));
    return t;
}

namespace {

// Bit 7 is set by the BIOS when the event wait is over.
volatile std::uint8_t event_flag = 0;

// Under a multitasking host (Windows, OS/2, DOSBox-like emulators) the rest
// of this time slice goes to someone else; plain DOS ignores the call.
void give_up_time_slice() {
    regs r;
    r.ax = 0x1680;
    int2F(r);
}

void cancel_event_wait() {
    regs r;
    r.ax = 0x8301;
    int15(r);
}

}  // namespace

// The BIOS event wait (int 15h, 83h) counts the microseconds in the
// background and sets a flag, so that the program can look for keys
// meanwhile; the BIOS tick count (55 ms steps) ends the wait as well, where
// the event wait is missing or its interrupt never comes. (The BIOS's own
// blocking wait, int 15h 86h, is not used: DOSBox runs its interrupt
// handlers during it with the caller's DS:SI and reads and writes through
// pointers it finds there.)
bool timed_wait(unsigned milliseconds, bool until_key) {
    console_render();
    if (until_key && dos::key_waiting()) return true;
    // A key file counts looks, not time: a timed wait for a key is one look,
    // as on the simulated machine, and then its time passes without more.
    if (test_mode()) until_key = false;
    if (milliseconds == 0) return false;
    const std::uint32_t us = static_cast<std::uint32_t>(milliseconds) * 1000;
    event_flag = 0;
    regs r;
    r.ax = 0x8300;
    r.cx = us >> 16;
    r.dx = us & 0xFFFF;
    r.bx = address(const_cast<std::uint8_t*>(&event_flag));  // ES:BX, ES = DS
    const bool event = !int15(r);
    // A tick more than the time asked for when the event wait runs, as a
    // backstop; the time itself, rounded up to ticks, when it does not.
    const std::uint32_t ticks = (static_cast<std::uint32_t>(milliseconds) * 91 + 4999) / 5000 + (event ? 1 : 0);
    const std::uint32_t start = bios_ticks();
    for (;;) {
        if (event && (event_flag & 0x80) != 0) return false;
        if (bios_ticks() - start >= ticks) break;
        if (until_key && dos::key_waiting()) {
            if (event) cancel_event_wait();
            return true;
        }
        give_up_time_slice();
    }
    if (event) cancel_event_wait();
    return false;
}

}  // namespace dos16

namespace dos {

using namespace dos16;

void get_date(date& d) {
    regs r;
    r.ax = 0x2A00;
    int21(r);
    d.year = lo(r.cx);
    d.month = static_cast<std::uint8_t>(lo(r.dx) >> 8);
    d.day = static_cast<std::uint8_t>(r.dx);
}

void get_time(time& t) {
    regs r;
    r.ax = 0x2C00;
    int21(r);
    t.hour = static_cast<std::uint8_t>(lo(r.cx) >> 8);
    t.minute = static_cast<std::uint8_t>(r.cx);
    t.second = static_cast<std::uint8_t>(lo(r.dx) >> 8);
    t.hundredths = static_cast<std::uint8_t>(r.dx);
}

// DOS refuses an invalid date or time (AL = FFh); so are the programs told.
void set_date(const date& d) {
    regs r;
    r.ax = 0x2B00;
    r.cx = d.year;
    r.dx = static_cast<std::uint32_t>(d.month << 8 | d.day);
    int21(r);
}

void set_time(const time& t) {
    regs r;
    r.ax = 0x2D00;
    r.cx = static_cast<std::uint32_t>(t.hour << 8 | t.minute);
    r.dx = static_cast<std::uint32_t>(t.second << 8 | t.hundredths);
    int21(r);
}

void delay_ms(unsigned milliseconds) { timed_wait(milliseconds, false); }

}  // namespace dos
