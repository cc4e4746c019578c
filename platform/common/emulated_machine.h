// Inside the emulated PC: the one place that holds what it keeps (port
// registers and memory written outside the live areas), shared by its
// memory (emulated_hardware.cpp) and its devices (emulated_devices.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "platform/common/emulated_hardware.h"

namespace dos::emulated::detail {

struct timer_counter {
    std::uint32_t reload = 0x10000;  // 1 to 65536 (a written 0 is 65536)
    std::uint64_t loaded_ns = 0;     // when counting from `reload` began
    std::uint8_t access = 3;         // 1 low byte, 2 high byte, 3 low then high
    bool high_next_read = false;     // the read flip-flop of access 3
    bool high_next_write = false;    // the write flip-flop of access 3
    std::uint8_t pending_low = 0;    // low byte written, high byte awaited
    bool latched = false;
    std::uint16_t latch = 0;
};

struct machine {
    std::array<std::uint8_t, memory_size> memory;
    std::array<std::uint8_t, 128> cmos;
    std::uint8_t cmos_index = 0;  // last byte written to port 70h
    std::array<timer_counter, 3> timer;
    std::uint8_t port_b = 0;  // 61h: speaker gate and data bits as written
    std::array<std::uint8_t, 0x19> crtc;
    std::uint8_t crtc_index = 0;
    std::uint8_t pic_master_mask = 0;
    std::uint8_t pic_slave_mask = 0;
    live_sources sources;
    std::int64_t clock_offset = 0;  // hundredths the PC's clock is ahead of its base clock
};

// The machine, powered on at first use.
machine& state();
void power_on_devices(machine& m);

// The live sources, with the power-on values where one is missing.
struct screen_view {
    int columns = 80, rows = 25;
    int cursor_column = 1, cursor_row = 1;  // 1-based
};
screen_view current_screen(const machine& m);
std::uint64_t now_ns(const machine& m);
// The PC's own date and time (emulated_clock.cpp).
void clock_now(const machine& m, date& d, time& t);

}  // namespace dos::emulated::detail
