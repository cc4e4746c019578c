// The emulated PC's devices behind its I/O ports: the real-time clock, the
// timer, the keyboard controller, the CRT controller and the interrupt
// controllers' masks. Values are computed when a port is read.
#include <array>

#include "emulated_hardware.h"
#include "emulated_machine.h"

namespace dos::emulated {
namespace detail {

namespace {

constexpr std::uint32_t timer_hz = 1193182;

// ---- CMOS real-time clock (70h index, 71h data) ----

constexpr std::uint8_t rtc_seconds = 0x00, rtc_minutes = 0x02, rtc_hours = 0x04, rtc_weekday = 0x06;
constexpr std::uint8_t rtc_day = 0x07, rtc_month = 0x08, rtc_year = 0x09, rtc_century = 0x32;
constexpr std::uint8_t rtc_status_a = 0x0A, rtc_status_b = 0x0B, rtc_status_c = 0x0C, rtc_status_d = 0x0D;
constexpr std::uint8_t status_b_binary = 0x04, status_b_24_hours = 0x02;

bool is_clock_register(std::uint8_t index) {
    return index == rtc_seconds || index == rtc_minutes || index == rtc_hours || index == rtc_weekday ||
           (index >= rtc_day && index <= rtc_year) || index == rtc_century;
}

// 1 = Sunday, as the clock chip counts (Zeller's congruence).
int weekday(const date& d) {
    int y = d.year, m = d.month;
    if (m < 3) {
        m += 12;
        --y;
    }
    const int h = (d.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 = Saturday
    return (h + 6) % 7 + 1;
}

std::uint8_t rtc_number(const machine& m, int value) {
    if ((m.cmos[rtc_status_b] & status_b_binary) != 0) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

std::uint8_t read_cmos(const machine& m, std::uint8_t index) {
    if (!is_clock_register(index)) return m.cmos[index];
    date d{};
    time t{};
    clock_now(m, d, t);
    switch (index) {
    case rtc_seconds: return rtc_number(m, t.second);
    case rtc_minutes: return rtc_number(m, t.minute);
    case rtc_hours: {
        if ((m.cmos[rtc_status_b] & status_b_24_hours) != 0) return rtc_number(m, t.hour);
        const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        return static_cast<std::uint8_t>(rtc_number(m, hour12) | (t.hour >= 12 ? 0x80 : 0));
    }
    case rtc_weekday: return rtc_number(m, weekday(d));
    case rtc_day: return rtc_number(m, d.day);
    case rtc_month: return rtc_number(m, d.month);
    case rtc_year: return rtc_number(m, d.year % 100);
    default: return rtc_number(m, d.year / 100);  // century
    }
}

void write_cmos(machine& m, std::uint8_t index, std::uint8_t value) {
    // The clock registers show the PC's clock and C and D are read-only; the rest is RAM.
    if (is_clock_register(index) || index == rtc_status_c || index == rtc_status_d) return;
    m.cmos[index] = index == rtc_status_a ? static_cast<std::uint8_t>(value & 0x7F) : value;  // A's update bit is the chip's
}

// ---- Timer (40h-42h counters, 43h mode/command) ----

std::uint64_t ticks_between(std::uint64_t from_ns, std::uint64_t to_ns) {
    const std::uint64_t ns = to_ns > from_ns ? to_ns - from_ns : 0;
    return ns / 1000000000u * timer_hz + ns % 1000000000u * timer_hz / 1000000000u;
}

std::uint16_t timer_count(const machine& m, const timer_counter& c) {
    const std::uint64_t elapsed = ticks_between(c.loaded_ns, now_ns(m)) % c.reload;
    return static_cast<std::uint16_t>(c.reload - elapsed);  // 65536 reads as 0
}

std::uint8_t read_timer(machine& m, int n) {
    timer_counter& c = m.timer[static_cast<std::size_t>(n)];
    const std::uint16_t count = c.latched ? c.latch : timer_count(m, c);
    bool high = c.access == 2;
    if (c.access == 3) {
        high = c.high_next_read;
        c.high_next_read = !c.high_next_read;
    }
    if (c.latched && (c.access != 3 || high)) c.latched = false;  // the latch is read out
    return static_cast<std::uint8_t>(high ? count >> 8 : count & 0xFF);
}

void write_timer(machine& m, int n, std::uint8_t value) {
    timer_counter& c = m.timer[static_cast<std::size_t>(n)];
    std::uint16_t reload = 0;
    if (c.access == 1) {
        reload = value;
    } else if (c.access == 2) {
        reload = static_cast<std::uint16_t>(value << 8);
    } else if (!c.high_next_write) {
        c.pending_low = value;
        c.high_next_write = true;
        return;
    } else {
        reload = static_cast<std::uint16_t>(value << 8 | c.pending_low);
        c.high_next_write = false;
    }
    c.reload = reload == 0 ? 0x10000 : reload;
    c.loaded_ns = now_ns(m);
}

void timer_command(machine& m, std::uint8_t command) {
    const int n = command >> 6;
    if (n == 3) return;  // read-back: not emulated
    timer_counter& c = m.timer[static_cast<std::size_t>(n)];
    const std::uint8_t access = (command >> 4) & 3;
    if (access == 0) {  // latch the count for the next reads
        if (!c.latched) {
            c.latch = timer_count(m, c);
            c.latched = true;
        }
        return;
    }
    c.access = access;
    c.high_next_read = c.high_next_write = false;
    c.latched = false;
}

// ---- Keyboard controller (60h data, 64h status) ----

constexpr std::uint8_t kbc_output_full = 0x01, kbc_system_flag = 0x04, kbc_not_inhibited = 0x10;

bool key_is_waiting(const machine& m) {
    key_code k = 0;
    return m.sources.keys_waiting != nullptr && m.sources.keys_waiting(&k, 1) > 0;
}

// ---- CRT controller (3D4h index, 3D5h data, 3DAh status) ----

constexpr std::uint8_t crtc_cursor_high = 0x0E, crtc_cursor_low = 0x0F;
// Mode 3, as the BIOS sets it.
constexpr std::array<std::uint8_t, 0x19> crtc_mode3 = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                                         0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                                         0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

std::uint8_t read_crtc(const machine& m) {
    if (m.crtc_index >= m.crtc.size()) return 0xFF;
    if (m.crtc_index == crtc_cursor_high || m.crtc_index == crtc_cursor_low) {
        const screen_view s = current_screen(m);
        const int location = (s.cursor_row - 1) * s.columns + (s.cursor_column - 1);
        return static_cast<std::uint8_t>(m.crtc_index == crtc_cursor_high ? location >> 8 : location & 0xFF);
    }
    return m.crtc[m.crtc_index];
}

// 70 frames a second of 449 lines, 400 of them shown; 640 of a line's 800
// dots are shown. Bit 0: not showing (any retrace); bit 3: vertical retrace.
std::uint8_t crt_status(const machine& m) {
    constexpr std::uint64_t line_ns = 31778, lines = 449;
    const std::uint64_t in_frame = now_ns(m) % (line_ns * lines);
    const std::uint64_t line = in_frame / line_ns, dot_time = in_frame % line_ns;
    const bool vertical_retrace = line >= 412 && line < 414;
    const bool blank = line >= 400 || dot_time >= line_ns * 640 / 800;
    return static_cast<std::uint8_t>((blank ? 0x01 : 0) | (vertical_retrace ? 0x08 : 0));
}

// Port B (61h): bit 4 toggles with every memory refresh (15.085 us).
std::uint8_t read_port_b(const machine& m) {
    const bool refresh = (now_ns(m) / 15085) % 2 != 0;
    return static_cast<std::uint8_t>((m.port_b & 0x0F) | (refresh ? 0x10 : 0));
}

void set_cmos_checksum(machine& m) {
    unsigned sum = 0;
    for (std::size_t i = 0x10; i <= 0x2D; ++i) sum += m.cmos[i];
    m.cmos[0x2E] = static_cast<std::uint8_t>(sum >> 8);
    m.cmos[0x2F] = static_cast<std::uint8_t>(sum & 0xFF);
}

}  // namespace

void power_on_devices(machine& m) {
    m.cmos.fill(0);
    m.cmos[rtc_status_a] = 0x26;  // 32.768 kHz base, 1024 Hz rate
    m.cmos[rtc_status_b] = status_b_24_hours;
    m.cmos[rtc_status_d] = 0x80;  // the battery is good
    m.cmos[0x10] = 0x40;          // drive A: 1.44 MB
    m.cmos[0x14] = 0x23;          // equipment: a floppy, a coprocessor, 80-column colour
    m.cmos[0x15] = 0x80;          // 640 KiB of base memory
    m.cmos[0x16] = 0x02;
    set_cmos_checksum(m);
    m.cmos_index = 0;
    m.timer = {};
    m.timer[1].reload = 18;  // memory refresh
    m.timer[2].reload = 0x0533;  // the speaker's beep
    m.port_b = 0;
    m.crtc = crtc_mode3;
    m.crtc_index = 0;
    m.pic_master_mask = 0xB8;  // timer, keyboard, cascade, floppy and serial port 1 enabled
    m.pic_slave_mask = 0x8F;   // mouse, coprocessor and hard disk enabled
    m.clock_offset = 0;        // the clock shows its base clock again
}

}  // namespace detail

std::uint8_t port_in(std::uint16_t port) {
    detail::machine& m = detail::state();
    switch (port) {
    case 0x20:
    case 0xA0: return 0x00;  // no interrupt requested
    case 0x21: return m.pic_master_mask;
    case 0xA1: return m.pic_slave_mask;
    case 0x40:
    case 0x41:
    case 0x42: return detail::read_timer(m, port - 0x40);
    case 0x60: return static_cast<std::uint8_t>(m.sources.last_key != nullptr ? m.sources.last_key() >> 8 : 0);
    case 0x61: return detail::read_port_b(m);
    case 0x64:
        return static_cast<std::uint8_t>(detail::kbc_system_flag | detail::kbc_not_inhibited |
                                         (detail::key_is_waiting(m) ? detail::kbc_output_full : 0));
    case 0x70: return m.cmos_index;
    case 0x71: return detail::read_cmos(m, m.cmos_index & 0x7F);
    case 0x3D4: return m.crtc_index;
    case 0x3D5: return detail::read_crtc(m);
    case 0x3DA: return detail::crt_status(m);
    default: return 0xFF;  // nothing answers: an open bus
    }
}

void port_out(std::uint16_t port, std::uint8_t value) {
    detail::machine& m = detail::state();
    switch (port) {
    case 0x21: m.pic_master_mask = value; return;
    case 0xA1: m.pic_slave_mask = value; return;
    case 0x40:
    case 0x41:
    case 0x42: detail::write_timer(m, port - 0x40, value); return;
    case 0x43: detail::timer_command(m, value); return;
    case 0x61: m.port_b = value; return;
    case 0x70: m.cmos_index = value; return;
    case 0x71: detail::write_cmos(m, m.cmos_index & 0x7F, value); return;
    case 0x3D4: m.crtc_index = value; return;
    case 0x3D5:
        // The cursor location is the console's own; other registers keep what was written.
        if (m.crtc_index < m.crtc.size() && m.crtc_index != detail::crtc_cursor_high &&
            m.crtc_index != detail::crtc_cursor_low)
            m.crtc[m.crtc_index] = value;
        return;
    default: return;  // commands to the keyboard, the interrupt controllers and unassigned ports are ignored
    }
}

}  // namespace dos::emulated
