// Calls into DOS and the BIOS, and access to memory outside the program's
// data. The program is a .COM in the small model: its code runs in the
// PSP's segment (CS), its data, heap and stack lie in a segment of their
// own (DS = ES = SS), and every data pointer is an offset in that segment.
#pragma once

#include <cstdint>

namespace dos16 {

// Registers in and out of a software interrupt (low 16 bits are used).
struct regs {
    std::uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// A software interrupt with `r` going in and coming back (crt0.S); the
// result is the carry flag (the DOS failure flag). The _es form sets ES
// for the call (the other calls keep ES = DS).
extern "C" bool dos16_interrupt(regs& r, std::uint32_t vector);
extern "C" bool dos16_interrupt_es(regs& r, std::uint32_t vector, std::uint32_t es);

inline bool int10(regs& r) { return dos16_interrupt(r, 0x10); }
inline bool int15(regs& r) { return dos16_interrupt(r, 0x15); }
inline bool int16(regs& r) { return dos16_interrupt(r, 0x16); }
inline bool int1A(regs& r) { return dos16_interrupt(r, 0x1A); }
inline bool int21(regs& r) { return dos16_interrupt(r, 0x21); }
inline bool int2F(regs& r) { return dos16_interrupt(r, 0x2F); }
inline bool int21_es(regs& r, std::uint16_t es) { return dos16_interrupt_es(r, 0x21, es); }

// The 16-bit value of a register after a call.
inline std::uint16_t lo(std::uint32_t r) { return static_cast<std::uint16_t>(r); }

// A data pointer as the offset a service takes in a register.
inline std::uint32_t address(const void* p) { return reinterpret_cast<std::uint32_t>(p); }

// The segment of the program's data (and of every data pointer).
inline std::uint16_t data_segment() {
    std::uint16_t s;
    asm volatile("movw %%ds, %0" : "=r"(s));
    return s;
}

// The PSP's segment, which is also the code's.
inline std::uint16_t psp_segment() {
    std::uint16_t s;
    asm volatile("movw %%cs, %0" : "=r"(s));
    return s;
}

// The segment of a data offset that lies on a paragraph boundary.
inline std::uint16_t segment_of(const void* p) {
    return static_cast<std::uint16_t>(data_segment() + (reinterpret_cast<std::uint32_t>(p) >> 4));
}

inline std::uint8_t far_peek(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(segment), "r"(static_cast<std::uint32_t>(offset)) : "memory");
    return v;
}

inline void far_poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "r"(static_cast<std::uint32_t>(offset)), "q"(value) : "memory");
}

inline std::uint16_t far_peek_word(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint16_t>(far_peek(segment, offset) | far_peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

// Copies `count` words from the program's data to segment:offset.
inline void far_copy_words(std::uint16_t segment, std::uint16_t offset, const std::uint16_t* from, std::uint32_t count) {
    std::uint32_t di = offset;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep movsw\n\tpopw %%es"
                 : "+S"(from), "+D"(di), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

inline std::uint8_t port_read(std::uint16_t port) {
    std::uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

inline void port_write(std::uint16_t port, std::uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

// The BIOS data area.
constexpr std::uint16_t bios_data = 0x0040;

}  // namespace dos16
