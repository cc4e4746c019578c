// Ports and memory: the real ones, as on any DOS machine.
#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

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
    dos16::console_poked(static_cast<std::uint32_t>(segment) * 16 + offset, value);
}

// A far copy into the program's data, split where the megabyte wraps. The
// copy runs downwards when it overlaps its own buffer from below, so that
// the buffer receives the bytes as they were.
void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count) {
    while (count > 0) {
        linear &= 0xFFFFF;
        std::uint32_t span = 0x100000 - linear;
        if (span > count) span = count;
        const std::uint32_t to = static_cast<std::uint32_t>(dos16::data_segment()) * 16 + reinterpret_cast<std::uint32_t>(out);
        std::uint32_t from = linear & 15;
        std::uint8_t* d = out;
        std::uint32_t n = span;
        if (to > linear && to < linear + span) {
            from += span - 1;
            d += span - 1;
            asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tstd\n\trep movsb\n\tcld\n\tpopw %%ds"
                         : "+S"(from), "+D"(d), "+c"(n)
                         : "r"(static_cast<std::uint16_t>(linear >> 4))
                         : "memory");
        } else {
            asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
                         : "+S"(from), "+D"(d), "+c"(n)
                         : "r"(static_cast<std::uint16_t>(linear >> 4))
                         : "memory");
        }
        out += span;
        linear += span;
        count -= span;
    }
}

// Interrupt handlers, devices and resident programs may change any byte.
int live_memory(memory_range* out, int max) {
    if (max < 1) return 0;
    out[0] = {0, 0x100000};
    return 1;
}

std::uint32_t live_memory_version() {
    static std::uint32_t calls = 0;
    return ++calls;
}

// The machine's own hardware, as always on DOS: nothing to point out.
const char* hardware_note() { return nullptr; }

}  // namespace dos
