// The simulated console and keyboard: the screen model and a key script.
#include <algorithm>

#include "platform/sim/state.h"

namespace dos {

std::atomic<bool> detail::key_hint{false};

namespace {
sim::detail::state& machine() { return sim::detail::current(); }
}  // namespace

bool detail::confirm_key_waiting() {
    auto& m = machine();
    if (m.next_key >= m.config.keys.size()) {
        detail::key_hint.store(false, std::memory_order_relaxed);
        return false;
    }
    detail::key_hint.store(true, std::memory_order_relaxed);
    if (sim::detail::looks_left(m) > 0) {
        ++m.looked;
        sim::detail::pass_time(m, 1);
        return false;
    }
    // A poll during idle time costs a millisecond, so a polling loop ends.
    if (sim::detail::idle_left(m) > 0) sim::detail::pass_time(m, 1);
    if (sim::detail::idle_left(m) > 0) return false;
    sim::detail::keep_screen_if_asked(m);
    return true;
}

key_code wait_key() {
    auto& m = machine();
    if (m.next_key >= m.config.keys.size()) sim::detail::finish(sim::ending::out_of_keys, 0);
    // The rest of the idle time, and the looks still to come, pass.
    sim::detail::pass_time(m, sim::detail::idle_left(m) + sim::detail::looks_left(m));
    sim::detail::keep_screen_if_asked(m);
    const key_code k = m.config.keys[m.next_key++];
    m.idle_spent = 0;
    m.looked = 0;
    detail::key_hint.store(m.next_key < m.config.keys.size(), std::memory_order_relaxed);
    return k;
}

// A key script's 0x2E03 is the key Ctrl+C already.
void ctrl_c_as_key(bool) {}

bool wait_key_ms(unsigned milliseconds) {
    auto& m = machine();
    // No key will ever come: the run ends as at a blocking wait.
    if (m.next_key >= m.config.keys.size()) sim::detail::finish(sim::ending::out_of_keys, 0);
    if (sim::detail::looks_left(m) > 0) {
        ++m.looked;
        sim::detail::pass_time(m, milliseconds);
        return false;
    }
    const unsigned left = sim::detail::idle_left(m);
    sim::detail::pass_time(m, left < milliseconds ? left : milliseconds);
    if (sim::detail::idle_left(m) > 0) return false;
    sim::detail::keep_screen_if_asked(m);
    return true;
}

void console_write(stream s, const char* bytes, std::size_t count) {
    auto& m = machine();
    m.result.screen.write(bytes, count);
    (s == stream::out ? m.result.out : m.result.err).append(bytes, count);
}

void console_flush() {}
void clear_screen() { machine().result.screen.clear(); }
void go_to(int column, int row) { machine().result.screen.go_to(column, row); }
void clear_to_end_of_line() { machine().result.screen.clear_to_end_of_line(); }
void cursor_off() { machine().result.cursor_hidden = true; }

text_info read_text_info() { return window_info(machine().result.screen); }

}  // namespace dos
