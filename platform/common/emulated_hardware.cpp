#include "emulated_hardware.h"

#include <array>
#include <cstring>

namespace dos::emulated {
namespace {

struct machine {
    std::array<std::uint8_t, 0x10000> ports;
    std::array<std::uint8_t, memory_size> memory;
};

void put_word(std::array<std::uint8_t, memory_size>& memory, std::uint32_t at, std::uint16_t value) {
    memory[at] = static_cast<std::uint8_t>(value & 0xFF);
    memory[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

machine& raw() {
    static machine storage;  // 1.1 MB: static, so that it costs nothing until used
    return storage;
}

bool powered_on = false;

machine& state() {
    if (!powered_on) reset();
    return raw();
}

}  // namespace

void reset() {
    powered_on = true;
    machine& m = raw();
    m.ports.fill(0xFF);
    m.memory.fill(0);
    auto& mem = m.memory;
    // BIOS data area at 0040:0000.
    put_word(mem, 0x410, 0x0023);  // equipment: a floppy drive, a coprocessor, 80 x 25 colour
    put_word(mem, 0x413, 640);     // conventional memory in KiB
    mem[0x449] = 3;                // video mode 3
    put_word(mem, 0x44A, 80);      // screen columns
    put_word(mem, 0x44C, 4096);    // size of the video page
    put_word(mem, 0x463, 0x3D4);   // CRT controller port
    mem[0x484] = 24;               // screen rows minus one
    // ROM at the top: the reset jump to F000:E05B, the BIOS date, the model byte (AT).
    const std::uint8_t reset_jump[] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
    std::memcpy(&mem[0xFFFF0], reset_jump, sizeof reset_jump);
    std::memcpy(&mem[0xFFFF5], "01/01/26", 8);
    mem[0xFFFFE] = 0xFC;
}

std::uint8_t port_in(std::uint16_t port) { return state().ports[port]; }
void port_out(std::uint16_t port, std::uint8_t value) { state().ports[port] = value; }

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) { return state().memory[linear_address(segment, offset)]; }
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    state().memory[linear_address(segment, offset)] = value;
}

}  // namespace dos::emulated
