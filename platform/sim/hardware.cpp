// The simulated machine's ports and memory: always the emulated PC, live
// on the scenario's screen model, key script and simulated clock.
#include "platform/common/emulated_hardware.h"
#include "platform/dos.h"
#include "platform/sim/state.h"

namespace dos {
namespace {

sim::detail::state& machine() { return sim::detail::current(); }

// The next key of the script is waiting once its idle time has passed.
bool next_key_pressed(const sim::detail::state& m) {
    return m.next_key < m.config.keys.size() && sim::detail::idle_left(m) == 0;
}

int keys_waiting(key_code* out, int max) {
    const auto& m = machine();
    if (max < 1 || !next_key_pressed(m)) return 0;
    out[0] = m.config.keys[m.next_key];
    return 1;
}

key_code last_key() {
    const auto& m = machine();
    if (next_key_pressed(m)) return m.config.keys[m.next_key];
    return m.next_key > 0 ? m.config.keys[m.next_key - 1] : 0;
}

// The simulated clock's time of day, in nanoseconds.
std::uint64_t monotonic_ns() {
    const auto& m = machine();
    const dos::time& t = m.result.time;
    const std::uint64_t ms = ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.hundredths * 10u + m.clock_leftover;
    return ms * 1000000u;
}

void connect_once() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    emulated::live_sources s;
    s.screen = [] { return &machine().result.screen; };
    s.keys_waiting = keys_waiting;
    s.last_key = last_key;
    s.clock = [](date& d, time& t) {
        get_date(d);
        get_time(t);
    };
    s.monotonic_ns = monotonic_ns;
    emulated::connect(s);
}

}  // namespace

std::uint8_t port_in(std::uint16_t port) {
    connect_once();
    return emulated::port_in(port);
}

void port_out(std::uint16_t port, std::uint8_t value) {
    connect_once();
    emulated::port_out(port, value);
}

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) {
    connect_once();
    return emulated::peek(segment, offset);
}

void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    connect_once();
    emulated::poke(segment, offset, value);
}

void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count) {
    connect_once();
    emulated::peek_block(linear, out, count);
}

int live_memory(memory_range* out, int max) { return emulated::live_memory(out, max); }

std::uint32_t live_memory_version() {
    connect_once();
    return emulated::live_memory_version();
}

const char* hardware_note() { return machine().config.hardware_note; }

}  // namespace dos
