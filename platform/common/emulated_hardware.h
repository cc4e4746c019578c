// An emulated PC: its I/O ports and its real-mode megabyte, for machines
// (the simulated one, or a host without access to its devices) where the
// real ones cannot be reached.
//
// The emulation is live: the parts of a PC that show the machine's state
// are computed at the moment of each access from the sources the backend
// connects (its screen model, key queue and clocks):
//   ports  70h/71h  CMOS real-time clock (BCD): the PC's own clock, which
//                    runs from the wall clock (read_clock below)
//          40h-43h  timer, counting down at 1,193,182 Hz, with latches
//          60h/64h  keyboard controller: last scan code, output buffer full
//          3D4h/3D5h CRT controller, cursor location from the screen
//          3DAh     CRT status (retrace), 61h port B (refresh toggle)
//          20h/21h A0h/A1h interrupt controllers (masks kept)
//   memory B800:0000 text video memory: the screen's characters and their
//                    attributes; a byte written there is on the screen
//          0040:xxxx BIOS data area: screen columns and rows, cursor,
//                    keyboard buffer, timer ticks since midnight
// Everything else keeps what was written: memory from its power-on image,
// unassigned ports read 0xFF and ignore writes.
#pragma once

#include <cstdint>

#include "platform/common/screen_model.h"
#include "platform/dos.h"

namespace dos::emulated {

constexpr std::uint32_t memory_size = 0x100000;  // 1 MiB

// segment * 16 + offset, wrapped into the first megabyte as on an 8086.
constexpr std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) * 16u + offset) & (memory_size - 1);
}

// What the live parts read. Any source may be null: its part then shows
// the power-on values (an 80 x 25 screen, no keys, midnight).
struct live_sources {
    screen_model* (*screen)() = nullptr;  // the console's screen: cells and cursor
    // Copies the keys waiting to be read, oldest first, at most `max`;
    // returns how many there are (at most max).
    int (*keys_waiting)(key_code* out, int max) = nullptr;
    // The newest key pressed, waiting or already read; 0 before any.
    key_code (*last_key)() = nullptr;
    void (*clock)(date& d, time& t) = nullptr;  // the local date and time the PC's clock runs from
    std::uint64_t (*monotonic_ns)() = nullptr;  // nanoseconds since any fixed start
};

// Connects the backend's sources (replacing earlier ones).
void connect(const live_sources& sources);

std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// The memory in blocks and its live stretches, as dos::peek_block,
// dos::live_memory and dos::live_memory_version describe them. A block
// asks each source once, however many of its bytes the source gives.
void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count);
int live_memory(memory_range* out, int max);
std::uint32_t live_memory_version();

// Back to the power-on state (the sources stay connected).
void reset();

// The PC's own clock: the `clock` source moved by an offset that setting
// it changes, kept until reset(). The CMOS clock and the BIOS tick count
// show it too. A date or time that DOS refuses changes nothing.
void read_clock(date& d, time& t);
void set_clock_date(const date& d);
void set_clock_time(const time& t);

}  // namespace dos::emulated
