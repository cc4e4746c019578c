/*
 * Records console output in memory and serves scripted keys in place of a terminal. Each write
 * goes to the screen model and to the string of its stream, and a write made while keys are left
 * raises the key hint. confirm_key_waiting then decides whether a key is due, and wait_key takes
 * it. All of this state is global, so it carries over from one test to the next until reset() is
 * called.
 */
#include "console_stub.h"
#include "platform/host/hand_over.h"

#include <chrono>

#include "platform/host/key_queue.h"
#include "platform/host/terminal_control.h"

namespace console_stub {

dos::screen_model screen{40, 12};
std::string out, err;
std::vector<std::string> at_flush;
std::vector<dos::key_code> keys;
std::string after;
int after_ms = 0;

namespace {
std::chrono::steady_clock::time_point after_seen;
bool seen = false;
}  // namespace

void reset() {
    screen.resize(40, 12);
    out.clear();
    err.clear();
    at_flush.clear();
    keys.clear();
    after.clear();
    after_ms = 0;
    seen = false;
    dos::detail::key_hint.store(false);
}

}  // namespace console_stub

namespace dos {

std::atomic<bool> detail::key_hint{false};

// The delay counts from the first call that finds the text, not from the write that produced it.
// With after_ms at 50 that first call returns false and starts the count; with 0 it returns true
// at once.
bool detail::confirm_key_waiting() {
    using namespace console_stub;
    if (keys.empty() || out.find(after) == std::string::npos) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!seen) {
        seen = true;
        after_seen = now;
    }
    return now - after_seen >= std::chrono::milliseconds(after_ms);
}

key_code wait_key() {
    // Checks neither the text nor the delay, and front() needs at least one key left.
    const key_code k = console_stub::keys.front();
    console_stub::keys.erase(console_stub::keys.begin());
    return k;
}

void console_write(stream s, const char* bytes, std::size_t count) {
    console_stub::screen.write(bytes, count);
    (s == stream::out ? console_stub::out : console_stub::err).append(bytes, count);
    if (!console_stub::keys.empty()) detail::key_hint.store(true);
}

// Keeps everything from out followed by everything from err, not the order in which the two were
// written.
void console_flush() { console_stub::at_flush.push_back(console_stub::out + console_stub::err); }

text_info read_text_info() { return window_info(console_stub::screen); }

}  // namespace dos

namespace dos::host {
void terminal_suspend() {}
void terminal_resume() {}
bool terminal_is_plain() { return true; }
bool hand_over_terminal(const std::string&, const sigset_t&) { return false; }  // terminals are not handed over here
void take_back_terminal() {}
void terminal_interrupt_as_key(bool) {}
// What the emulated PC reads: this console's screen and no key queue.
screen_model& terminal_screen() { return console_stub::screen; }
std::size_t queued_keys(key_code*, std::size_t) { return 0; }
key_code newest_key() { return 0; }
}  // namespace dos::host
