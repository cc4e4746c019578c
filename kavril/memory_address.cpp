// Addresses of the memory tool: normalising, the address dialogue, and
// byte access with the segment taken modulo 65536.
#include <cmath>

#include "console/flags.h"
#include "console/input.h"
#include "console/output.h"
#include "kavril/memory_tool.h"
#include "platform/dos.h"
#include "textres/print_text.h"

// Texts: 200 the segment prompt; 201 the offset prompt (no arguments; row 8).

namespace {

// One input of the dialogue, its value written after it.
double read_part(std::uint16_t prompt) {
    dos::go_to(1, 8);
    dos::clear_to_end_of_line();
    textres::print_text(prompt);
    const double value = CASIO != 0 ? hexnumber(4) : static_cast<double>(number(0, 7));
    print(" %g", value);
    return value;
}

}  // namespace

std::uint16_t word_of(double value) {
    double w = std::fmod(value, 65536.0);
    if (w < 0) w += 65536.0;
    return static_cast<std::uint16_t>(w);
}

memory_address normalise(double linear) {
    double offset = std::fmod(linear, 16.0);
    if (offset < 0) offset += 16.0;
    return {(linear - offset) / 16.0, offset};
}

std::uint8_t read_byte(double segment, double offset) { return dos::peek_byte(word_of(segment), word_of(offset)); }

double read_address(double& segment, double& offset) {
    const double typed_segment = read_part(200);
    const bool cancelled = ERROR != 0;
    const double typed_offset = read_part(201);
    const double linear = typed_segment * 16 + typed_offset;
    const memory_address at = normalise(linear);
    segment = at.segment;
    offset = at.offset;
    ERROR = (cancelled || ERROR != 0) ? 1 : 0;
    return linear;
}

double write_memory(const char* data, int count, double segment, double offset) {
    for (int i = 0; i < count; ++i) dos::poke_byte(word_of(segment), word_of(offset + i), static_cast<std::uint8_t>(data[i]));
    return count;
}
