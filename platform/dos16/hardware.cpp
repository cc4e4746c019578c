// Ports and memory: the real ones, as on any DOS machine.
#include "platform/dos.h"
#include "platform/dos16/bios.h"

namespace dos {

std::uint8_t port_in(std::uint16_t port) { return dos16::port_read(port); }
void port_out(std::uint16_t port, std::uint8_t value) { dos16::port_write(port, value); }

// segment:offset as given; an address past the first megabyte wraps, as on
// an 8086 (segment * 16 + offset taken modulo 1 MiB).
namespace {
void normalise(std::uint16_t& segment, std::uint16_t& offset) {
    const std::uint32_t linear = (static_cast<std::uint32_t>(segment) * 16 + offset) & 0xFFFFF;
    segment = static_cast<std::uint16_t>(linear >> 4);
    offset = static_cast<std::uint16_t>(linear & 0xF);
}
}  // namespace

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) {
    normalise(segment, offset);
    return dos16::far_peek(segment, offset);
}

void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    normalise(segment, offset);
    dos16::far_poke(segment, offset, value);
}

}  // namespace dos
