// The simulated machine's ports and memory: always the emulated ones.
#include "platform/common/emulated_hardware.h"
#include "platform/dos.h"

namespace dos {

std::uint8_t port_in(std::uint16_t port) { return emulated::port_in(port); }
void port_out(std::uint16_t port, std::uint8_t value) { emulated::port_out(port, value); }
std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) { return emulated::peek(segment, offset); }
void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    emulated::poke(segment, offset, value);
}

}  // namespace dos
