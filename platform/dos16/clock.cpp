// Date and time through DOS, the millisecond delay through the BIOS.
#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos16 {

std::uint32_t bios_ticks() {
    std::uint32_t t = 0;
    for (int i = 3; i >= 0; --i) t = t << 8 | far_peek(bios_data, static_cast<std::uint16_t>(0x6C + i));
    return t;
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

void delay_ms(unsigned milliseconds) {
    if (milliseconds == 0) return;
    // The BIOS wait (int 15h, 86h) counts microseconds; where it is missing,
    // the tick count (55 ms steps) gives the time.
    regs r;
    const std::uint32_t us = static_cast<std::uint32_t>(milliseconds) * 1000;
    r.ax = 0x8600;
    r.cx = us >> 16;
    r.dx = us & 0xFFFF;
    if (!int15(r)) return;
    const std::uint32_t ticks = (static_cast<std::uint32_t>(milliseconds) * 91 + 4999) / 5000;
    const std::uint32_t start = bios_ticks();
    while (bios_ticks() - start < ticks) {
    }
}

}  // namespace dos
