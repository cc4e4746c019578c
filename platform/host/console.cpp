// The host's console and keyboard: text goes into the screen model (or out
// as a plain stream), keys come from the terminal's bytes through the
// decoder into a small queue.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/common/files.h"
#include "platform/dos.h"
#include "platform/host/key_decoder.h"
#include "platform/host/render_ticker.h"
#include "platform/host/terminal.h"
#include "platform/host/terminal_control.h"
#include "platform/host/terminal_signals.h"

namespace dos {

std::atomic<bool> detail::key_hint{true};

namespace {

// A lone Esc is told from the start of a sequence by this pause.
constexpr long escape_delay_ms = 25;

struct keyboard {
    host::key_decoder decoder;
    std::array<key_code, 16> queue{};
    std::size_t head = 0;
    std::size_t count = 0;
    bool sequences_loaded = false;
    bool ended = false;  // end of input: the next wait ends the program
    timespec last_byte{};
};

keyboard kb;

void push(const host::decoded_keys& keys) {
    for (int i = 0; i < keys.count; ++i)
        if (kb.count < kb.queue.size()) kb.queue[(kb.head + kb.count++) % kb.queue.size()] = keys.codes[static_cast<std::size_t>(i)];
}

void push_key(key_code k) {
    host::decoded_keys one;
    one.add(k);
    push(one);
}

key_code pop() {
    const key_code k = kb.queue[kb.head];
    kb.head = (kb.head + 1) % kb.queue.size();
    --kb.count;
    return k;
}

long ms_since(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
}

enum class input { byte, none, woken };  // woken: by a signal or a change of size

// Waits up to `timeout_ms` (-1: no limit) for one byte and decodes it. Bytes
// are read one at a time, so that input not needed yet stays where it is for
// a program that replaces this one.
//
// An open sequence ends (a lone Esc becomes a key) only when the input is
// seen empty the escape delay after its last byte. A byte read while one is
// open always goes on with it: it came within the delay while the input was
// watched, or while the program was not looking, when nothing tells that
// it came later, and cutting a terminal's sequence in two would make keys
// of its pieces.
input read_one(int timeout_ms) {
    if (!kb.sequences_loaded && host::terminal_started()) {
        kb.sequences_loaded = true;
        host::terminal_load_key_sequences(kb.decoder);
    }
    pollfd p[2] = {{host::terminal_input_fd(), POLLIN, 0}, {host::terminal_resize_fd(), POLLIN, 0}};
    const int ready = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0) return errno == EINTR ? input::woken : input::none;
    if (ready == 0) {
        if (kb.decoder.pending() && ms_since(kb.last_byte) >= escape_delay_ms) push(kb.decoder.flush());
        return input::none;
    }
    if (p[0].revents == 0) return input::woken;  // the terminal's size changed
    std::uint8_t byte = 0;
    const ssize_t n = read(p[0].fd, &byte, 1);
    if (n == 1) {
        clock_gettime(CLOCK_MONOTONIC, &kb.last_byte);
        push(kb.decoder.feed(byte));
        return input::byte;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return input::woken;
    // End of input (or a terminal hung up): what is open still counts.
    push(kb.decoder.flush());
    kb.ended = true;
    return input::none;
}

constexpr key_code ctrl_c = 0x2E03;

// Decodes what has arrived, without waiting, until a key is queued.
void take_available() {
    if (host::terminal_take_interrupt()) push_key(ctrl_c);
    while (kb.count == 0 && !kb.ended) {
        if (read_one(0) != input::byte) break;
    }
}

timespec after_ms(unsigned milliseconds) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += milliseconds / 1000;
    t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

long ms_until(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long ns = (deadline.tv_sec - now.tv_sec) * 1000000000L + (deadline.tv_nsec - now.tv_nsec);
    return ns <= 0 ? 0 : (ns + 999999) / 1000000;
}

// The screen model changed: what changed is on the terminal within 100 ms,
// whether or not a key is awaited next.
void screen_changed() {
    if (!host::terminal_started() || host::terminal_is_plain()) return;
    if (host::take_render_due()) host::terminal_render();
    else host::screen_written();
}

}  // namespace

bool detail::confirm_key_waiting() {
    // Cleared before looking, so that input arriving meanwhile raises it again.
    key_hint.store(false, std::memory_order_relaxed);
    // Long work checks for keys often: what it wrote is shown meanwhile.
    if (host::take_render_due()) host::terminal_render();
    take_available();
    const bool waiting = kb.count > 0 || kb.ended;
    if (waiting || kb.decoder.pending() || !host::terminal_input_signals()) key_hint.store(true, std::memory_order_relaxed);
    return waiting;
}

namespace {

// Takes in input for at most `timeout` ms (-1: until some arrives), and
// no longer than what is left of the escape delay of an open sequence; a
// resize repaints.
void take_input(int timeout) {
    if (kb.decoder.pending()) {
        const int rest = static_cast<int>(std::max(0L, escape_delay_ms - ms_since(kb.last_byte)));
        timeout = timeout < 0 ? rest : std::min(timeout, rest);
    }
    if (read_one(timeout) == input::woken) host::terminal_render();
}

// A wait never ends inside a sequence: the rest of it is read, or its
// escape delay runs out while the input is watched. So the program's work
// after the wait cannot make a lone Esc of an Esc followed by more.
void close_open_sequence() {
    while (kb.decoder.pending() && !kb.ended) take_input(-1);
}

}  // namespace

key_code wait_key() {
    host::terminal_render();
    for (;;) {
        if (host::terminal_take_interrupt()) push_key(ctrl_c);
        if (kb.count > 0) {
            close_open_sequence();
            // Bytes after this key may be unread: the next check looks.
            detail::key_hint.store(true, std::memory_order_relaxed);
            return pop();
        }
        if (kb.ended) exit_program(1);
        take_input(-1);
    }
}

bool wait_key_ms(unsigned milliseconds) {
    host::terminal_render();
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (host::terminal_take_interrupt()) push_key(ctrl_c);
        const long left = static_cast<long>(milliseconds) - ms_since(start);
        if (kb.count > 0 || kb.ended || left <= 0) {
            close_open_sequence();
            const bool waiting = kb.count > 0 || kb.ended;
            if (waiting) detail::key_hint.store(true, std::memory_order_relaxed);
            return waiting;
        }
        take_input(static_cast<int>(left));
    }
}

// The program sleeps, but the input is taken in as it arrives, as a PC's
// keyboard goes on during a delay: every byte is timed from its own
// arrival, so that Esc and a key pressed later in the same sleep are two
// keys, and a lone Esc is a key by the time the sleep ends. Only a full
// queue leaves further keys unread.
void delay_ms(unsigned milliseconds) {
    console_flush();  // the screen is what the user waits with
    const timespec deadline = after_ms(milliseconds);
    for (;;) {
        const long left = ms_until(deadline);
        if (left <= 0) close_open_sequence();
        if (kb.count > 0 || kb.ended) detail::key_hint.store(true, std::memory_order_relaxed);
        if (left <= 0) return;
        if (kb.ended || (kb.count == kb.queue.size() && !kb.decoder.pending())) {
            // To the deadline, however often a signal wakes us.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
            }
            return;
        }
        take_input(static_cast<int>(left));
    }
}

void console_write(stream s, const char* bytes, std::size_t count) {
    if (!host::terminal_started()) {
        host::write_fully(s == stream::out ? STDOUT_FILENO : STDERR_FILENO, bytes, count);
        return;
    }
    // A plain stream still keeps the model, for the cursor position it reports.
    const bool plain = host::terminal_is_plain();
    if (plain || host::terminal_stream_on_screen(s)) host::terminal_screen().write(bytes, count);
    if (!host::terminal_stream_on_screen(s)) host::terminal_write_off_screen(s, bytes, count);
    screen_changed();
}

void console_flush() { host::terminal_render(); }

void ctrl_c_as_key(bool on) { host::terminal_program_interrupt_as_key(on); }

void clear_screen() {
    host::terminal_screen().clear();
    screen_changed();
}

void go_to(int column, int row) { host::terminal_screen().go_to(column, row); }

void clear_to_end_of_line() {
    host::terminal_screen().clear_to_end_of_line();
    screen_changed();
}

void cursor_off() { host::terminal_cursor_off(); }

text_info read_text_info() { return window_info(host::terminal_screen()); }

void exit_program(int status) {
    files::abandon_all_replacements();  // a rewrite not committed is given up
    host::terminal_finish();
    std::exit(status);
}

}  // namespace dos

// ---- A read-only look at the key queue (key_queue.h) ----

#include "platform/host/key_queue.h"

namespace dos::host {

std::size_t queued_keys(key_code* out, std::size_t max) {
    std::size_t n = 0;
    for (; n < kb.count && n < max; ++n) out[n] = kb.queue[(kb.head + n) % kb.queue.size()];
    return n;
}

// The slot before the free one holds the newest key, read or not.
key_code newest_key() { return kb.queue[(kb.head + kb.count + kb.queue.size() - 1) % kb.queue.size()]; }

}  // namespace dos::host
