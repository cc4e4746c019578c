// The port explorer: fourteen ports in two columns, moved through the
// 16-bit port space with the arrows, F2 to jump to a port, F3 to write one.
#include <array>
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"

// Texts: 41 one row of two ports (int port, int value, int port + 7, int
// value); 42 the help after the rows; 43 the port prompt; 44 the value
// prompt; 45 after a write (int value, int port).

namespace {

constexpr int rows = 7;
constexpr int ports_shown = 2 * rows;

void prompt_on_row_8(std::uint16_t text) {
    dos::go_to(1, 8);
    dos::clear_to_end_of_line();
    textres::print_text(text);
}

// The port typed after text 43; 0 when the input is cancelled.
std::uint16_t read_port() {
    prompt_on_row_8(43);
    return static_cast<std::uint16_t>(hexnumber(4));
}

// F3: the port becomes the first one shown even when the value is cancelled.
void write_port(std::uint16_t& p) {
    p = read_port();
    const bool port_cancelled = ERROR != 0;
    prompt_on_row_8(44);
    const auto value = static_cast<std::uint8_t>(hexnumber(2));
    if (port_cancelled || ERROR != 0) return;
    dos::go_to(1, 8);
    dos::clear_to_end_of_line();
    dos::port_out(p, value);
    textres::print_text(45, {static_cast<int>(value), static_cast<int>(p)});
    anykey();
}

}  // namespace

void port_explorer(std::uint16_t start_port) {
    std::uint16_t p = start_port;  // all arithmetic on it wraps modulo 65536
    dos::clear_screen();
    for (;;) {
        std::array<std::uint8_t, ports_shown> values{};
        for (int i = 0; i < ports_shown; ++i) values[static_cast<std::size_t>(i)] = dos::port_in(static_cast<std::uint16_t>(p + i));
        dos::go_to(1, 1);
        for (int i = 0; i < rows; ++i) {
            const auto left = static_cast<std::uint16_t>(p + i);
            const auto right = static_cast<std::uint16_t>(p + i + rows);
            textres::print_text(41, {static_cast<int>(left), static_cast<int>(values[static_cast<std::size_t>(i)]),
                                     static_cast<int>(right), static_cast<int>(values[static_cast<std::size_t>(i + rows)])});
        }
        textres::print_text(42);
        dos::clear_to_end_of_line();  // what a longer prompt left on row 8
        switch (dos::wait_key()) {
        case keys::UP: p = static_cast<std::uint16_t>(p - 1); break;
        case keys::DOWN: p = static_cast<std::uint16_t>(p + 1); break;
        case keys::LEFT: p = static_cast<std::uint16_t>(p - ports_shown); break;
        case keys::RIGHT: p = static_cast<std::uint16_t>(p + ports_shown); break;
        case keys::F2: p = read_port(); break;
        case keys::F3: write_port(p); break;
        default: return;
        }
    }
}
