// The terminal between the toolkit's own programs: kavril and explorer
// replace each other, and between them the terminal keeps its screen and
// modes. The state it was first found in travels in the environment (hex
// bytes, for the same terminal device only) and is taken out of it at once,
// so that no other program sees it.
#include "platform/host/hand_over.h"

#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/terminal.h"

namespace dos::host {
namespace {

constexpr const char* hand_over_variable = "KAVRIL_TERMINAL_HANDED_OVER";
constexpr const char* toolkit_programs[] = {"kavril", "explorer"};

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// kavril or explorer beside the running program: the programs that take
// the terminal over as it is.
bool is_toolkit_program(const std::string& host_path) {
    char self[PATH_MAX];
    char target[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || ::realpath(host_path.c_str(), target) == nullptr) return false;
    self[n] = 0;
    const std::string resolved = target;
    if (directory_of(resolved) != directory_of(self)) return false;
    const std::string name = resolved.substr(resolved.rfind('/') + 1);
    for (const char* program : toolkit_programs)
        if (name == program) return true;
    return false;
}

bool terminal_device(dev_t& device) {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    device = info.st_rdev;
    return true;
}

void put_hex(std::string& out, const void* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    out += ':';
}

// Reads `count` bytes of hex up to the next ':'; false when they are not
// exactly that.
bool take_hex(const char*& in, void* bytes, std::size_t count) {
    auto* p = static_cast<unsigned char*>(bytes);
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const int high = value(in[0]);
        const int low = high < 0 ? -1 : value(in[1]);
        if (low < 0) return false;
        p[i] = static_cast<unsigned char>(high << 4 | low);
        in += 2;
    }
    if (*in != ':') return false;
    ++in;
    return true;
}

// What is passed on, byte for byte (a plain struct, filled in whole).
struct handed_over {
    dev_t device;
    std::uint8_t input_saved;
    std::uint8_t output_saved;
    termios input;
    termios output;
    std::uint32_t reset_length;
    char reset[sizeof terminal_restore::reset];
    sigset_t signal_mask;  // the previous program's, before it held every signal
};

std::string encode(const terminal_restore& found, dev_t device, const sigset_t& mask) {
    handed_over h;
    std::memset(&h, 0, sizeof h);  // padding too: every byte is passed on
    h.device = device;
    h.input_saved = found.input_modes_saved ? 1 : 0;
    h.output_saved = found.output_modes_saved ? 1 : 0;
    h.input = found.input_modes;
    h.output = found.output_modes;
    h.reset_length = static_cast<std::uint32_t>(found.reset_length);
    std::memcpy(h.reset, found.reset, sizeof h.reset);
    h.signal_mask = mask;
    std::string text;
    put_hex(text, &h, sizeof h);
    return text;
}

bool decode(const char* text, handed_over& h) {
    return take_hex(text, &h, sizeof h) && *text == 0 && h.reset_length <= sizeof h.reset;
}

// The state the terminal was first found in, as handed over.
terminal_restore adopted{};
// Handed over and not yet taken by this program's console, nor given back.
bool adopted_pending = false;

void finish_adopted_terminal() { give_back_handed_over_terminal(); }

// Started by a hand-over, so with every signal held; the mask to put back.
bool signals_held_over = false;
sigset_t mask_to_release;

// Takes the record out of the environment before main(), so that every
// way out, even one before the console starts, puts the terminal back.
bool receive_terminal() {
    const char* text = std::getenv(hand_over_variable);
    if (text == nullptr) return false;
    handed_over h;
    const bool valid = decode(text, h);
    ::unsetenv(hand_over_variable);
    // Whatever else is true of the record, the signals were held for us.
    signals_held_over = true;
    if (valid) mask_to_release = h.signal_mask;
    else sigemptyset(&mask_to_release);
    dev_t device = 0;
    if (!valid || !terminal_device(device) || device != h.device) return false;
    adopted.input_fd = STDIN_FILENO;
    adopted.output_fd = STDOUT_FILENO;
    adopted.input_modes_saved = h.input_saved != 0;
    adopted.input_modes = h.input;
    adopted.output_modes_saved = h.output_saved != 0;
    adopted.output_modes = h.output;
    adopted.reset_length = h.reset_length;
    std::memcpy(adopted.reset, h.reset, sizeof adopted.reset);
    adopted_pending = true;
    return std::atexit(finish_adopted_terminal) == 0;
}

const bool was_adopted = receive_terminal();

}  // namespace

bool hand_over_terminal(const std::string& host_path, const sigset_t& mask_before) {
    dev_t device = 0;
    if (!is_toolkit_program(host_path) || !terminal_device(device)) return false;
    const terminal_restore* found = terminal_suspend_keeping_screen();
    if (found == nullptr) return false;
    ::setenv(hand_over_variable, encode(*found, device, mask_before).c_str(), 1);
    return true;
}

void release_handed_over_signals() {
    if (!signals_held_over) return;
    signals_held_over = false;
    sigprocmask(SIG_SETMASK, &mask_to_release, nullptr);
}

void take_back_terminal() { ::unsetenv(hand_over_variable); }

bool terminal_was_handed_over() { return was_adopted; }

void handed_over_terminal_taken() { adopted_pending = false; }

void give_back_handed_over_terminal() {
    if (!adopted_pending) return;
    adopted_pending = false;
    restore_terminal(adopted, true);
}

void adopt_handed_over_terminal(terminal_restore& found) {
    if (!was_adopted) return;
    if (found.input_modes_saved && adopted.input_modes_saved) found.input_modes = adopted.input_modes;
    if (found.output_modes_saved && adopted.output_modes_saved) found.output_modes = adopted.output_modes;
    // The input's flags and owner were put back before the hand-over, so
    // what was read of them now is what the terminal was found with.
    adopted.input_async = found.input_async;
    adopted.input_flags = found.input_flags;
    adopted.input_owner = found.input_owner;
}

}  // namespace dos::host
