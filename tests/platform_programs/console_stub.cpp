#include "console_stub.h"
#include "platform/host/hand_over.h"

namespace console_stub {

dos::screen_model screen{40, 12};
std::string out, err;
std::vector<std::string> at_flush;
std::vector<dos::key_code> keys;
std::string after;

void reset() {
    screen.resize(40, 12);
    out.clear();
    err.clear();
    at_flush.clear();
    keys.clear();
    after.clear();
    dos::detail::key_hint.store(false);
}

}  // namespace console_stub

namespace dos {

std::atomic<bool> detail::key_hint{false};

bool detail::confirm_key_waiting() {
    return !console_stub::keys.empty() && console_stub::out.find(console_stub::after) != std::string::npos;
}

key_code wait_key() {
    const key_code k = console_stub::keys.front();
    console_stub::keys.erase(console_stub::keys.begin());
    return k;
}

void console_write(stream s, const char* bytes, std::size_t count) {
    console_stub::screen.write(bytes, count);
    (s == stream::out ? console_stub::out : console_stub::err).append(bytes, count);
    if (!console_stub::keys.empty()) detail::key_hint.store(true);
}

void console_flush() { console_stub::at_flush.push_back(console_stub::out + console_stub::err); }

}  // namespace dos

namespace dos::host {
void terminal_suspend() {}
void terminal_resume() {}
bool terminal_is_plain() { return true; }
bool hand_over_terminal(const std::string&) { return false; }  // terminals are not handed over here
void take_back_terminal() {}
void terminal_interrupt_as_key(bool) {}
}  // namespace dos::host
