// The program's environment: the block whose segment the PSP holds at
// 2Ch, "NAME=value" strings, an empty one, then (DOS 3 on) a count word
// and the program's full path.
#include <cstring>

#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

std::uint16_t environment_segment() { return far_peek_word(psp_segment(), 0x2C); }

// Offset of the empty string that ends the variables.
std::uint16_t end_of_variables(std::uint16_t seg) {
    std::uint16_t at = 0;
    while (far_peek(seg, at) != 0) {
        while (far_peek(seg, at) != 0) ++at;
        ++at;
    }
    return at;
}

// Offset of the value of variable NAME in the block at `seg`, 0 when the
// variable is not there (a value never starts at offset 0).
std::uint16_t value_offset(std::uint16_t seg, const char* name) {
    const std::size_t length = std::strlen(name);
    std::uint16_t at = 0;
    while (far_peek(seg, at) != 0) {
        std::size_t i = 0;
        while (i < length && far_peek(seg, static_cast<std::uint16_t>(at + i)) == static_cast<std::uint8_t>(name[i])) ++i;
        if (i == length && far_peek(seg, static_cast<std::uint16_t>(at + i)) == '=') return static_cast<std::uint16_t>(at + i + 1);
        while (far_peek(seg, at) != 0) ++at;
        ++at;
    }
    return 0;
}

}  // namespace

bool environment_value(const char* name, char* out, std::size_t size) {
    const std::uint16_t seg = environment_segment();
    if (seg == 0) return false;
    std::uint16_t v = value_offset(seg, name);
    if (v == 0) return false;
    std::size_t n = 0;
    for (; far_peek(seg, v) != 0; ++v) {
        if (n + 1 >= size) return false;
        out[n++] = static_cast<char>(far_peek(seg, v));
    }
    out[n] = 0;
    return true;
}

void program_path(char* out, std::size_t size) {
    out[0] = 0;
    const std::uint16_t seg = environment_segment();
    if (seg == 0 || size == 0) return;
    std::uint16_t at = static_cast<std::uint16_t>(end_of_variables(seg) + 1);
    if (far_peek_word(seg, at) == 0) return;  // before DOS 3: no path
    at = static_cast<std::uint16_t>(at + 2);
    std::size_t n = 0;
    for (; far_peek(seg, at) != 0 && n + 1 < size; ++at) out[n++] = static_cast<char>(far_peek(seg, at));
    out[n] = 0;
}

// Rewrites the digits of NAME's value in place (same length).
bool environment_rewrite(const char* name, const char* value) {
    const std::uint16_t seg = environment_segment();
    if (seg == 0) return false;
    const std::uint16_t v = value_offset(seg, name);
    if (v == 0) return false;
    const std::size_t value_length = std::strlen(value);
    std::size_t old = 0;
    while (far_peek(seg, static_cast<std::uint16_t>(v + old)) != 0) ++old;
    if (old != value_length) return false;
    for (std::size_t k = 0; k < value_length; ++k)
        far_poke(seg, static_cast<std::uint16_t>(v + k), static_cast<std::uint8_t>(value[k]));
    return true;
}

}  // namespace dos16
