// An emulated port space and real-mode megabyte, for machines (the
// simulated one, or a host without access to its devices) where the real
// ones cannot be reached.
#pragma once

#include <cstdint>

namespace dos::emulated {

constexpr std::uint32_t memory_size = 0x100000;  // 1 MiB

// segment * 16 + offset, wrapped into the first megabyte as on an 8086.
constexpr std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) * 16u + offset) & (memory_size - 1);
}

// Ports read back the last value written to them, 0xFF (an open bus)
// before that.
std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);

// Memory starts zero-filled, with a plausible BIOS data area (equipment
// word, 640 KiB of memory, an 80 x 25 colour text mode) and ROM bytes at
// the top (the reset jump, a BIOS date, the model byte).
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// Back to the power-on state.
void reset();

}  // namespace dos::emulated
