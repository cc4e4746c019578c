// The emulated PC's ports and first megabyte, live on this console's screen,
// key queue and clocks, for every user, root included. Only when the real
// hardware is asked for by name (KAVRIL_REAL_HARDWARE=1) are /dev/port and
// /dev/mem opened, and each is used if the process may open it.
// KAVRIL_EMULATE_HARDWARE=1 always takes the emulated ones.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/common/emulated_hardware.h"
#include "platform/dos.h"
#include "platform/host/emulated_pc.h"
#include "platform/host/key_queue.h"
#include "platform/host/system_clock.h"
#include "platform/host/terminal_control.h"

namespace dos {
namespace {

constexpr int not_opened = -2;  // -1 once an open failed: emulated from then on

int port_fd = not_opened;
int memory_fd = not_opened;

int keys_waiting(key_code* out, int max) {
    if (max < 1 || !key_waiting()) return 0;  // takes in what the terminal has sent
    return static_cast<int>(host::queued_keys(out, static_cast<std::size_t>(max)));
}

std::uint64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

int device(int& fd, const char* path) {
    if (fd == not_opened) fd = host::real_hardware_asked() ? host::open_device(path) : -1;
    if (fd < 0) host::connect_emulated_pc();
    return fd;
}

}  // namespace

bool host::real_hardware_asked() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && std::strcmp(value, "1") == 0;
    };
    return set("KAVRIL_REAL_HARDWARE") && !set("KAVRIL_EMULATE_HARDWARE");
}

// Said only when the real hardware was asked for: whether any of it is in use.
const char* hardware_note() {
    if (!host::real_hardware_asked()) return nullptr;
    const bool ports = device(port_fd, "/dev/port") >= 0;
    const bool memory = device(memory_fd, "/dev/mem") >= 0;
    return ports || memory || host::host_clock_in_use() ? "Real HW in use" : "Real HW: no access";
}

void host::connect_emulated_pc() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    emulated::live_sources s;
    s.screen = [] { return &host::terminal_screen(); };
    s.keys_waiting = keys_waiting;
    s.last_key = host::newest_key;
    s.clock = host::wall_clock;  // the PC's own clock runs from it
    s.monotonic_ns = monotonic_ns;
    emulated::connect(s);
}

std::uint8_t port_in(std::uint16_t port) {
    const int fd = device(port_fd, "/dev/port");
    if (fd < 0) return emulated::port_in(port);
    std::uint8_t value = 0xFF;  // what an unreadable port gives
    (void)::pread(fd, &value, 1, port);
    return value;
}

void port_out(std::uint16_t port, std::uint8_t value) {
    const int fd = device(port_fd, "/dev/port");
    if (fd < 0) return emulated::port_out(port, value);
    (void)::pwrite(fd, &value, 1, port);
}

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) {
    const int fd = device(memory_fd, "/dev/mem");
    if (fd < 0) return emulated::peek(segment, offset);
    std::uint8_t value = 0xFF;
    (void)::pread(fd, &value, 1, emulated::linear_address(segment, offset));
    return value;
}

void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    const int fd = device(memory_fd, "/dev/mem");
    if (fd < 0) return emulated::poke(segment, offset, value);
    (void)::pwrite(fd, &value, 1, emulated::linear_address(segment, offset));
}

void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count) {
    const int fd = device(memory_fd, "/dev/mem");
    if (fd < 0) return emulated::peek_block(linear, out, count);
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t at = (linear + done) & (emulated::memory_size - 1);
        std::uint32_t span = count - done;
        if (span > emulated::memory_size - at) span = emulated::memory_size - at;
        const ssize_t got = ::pread(fd, out + done, span, at);
        if (got > 0) {
            done += static_cast<std::uint32_t>(got);
        } else {
            out[done++] = peek_byte(static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 15));
        }
    }
}

// The real machine: any byte may change, and no call can tell when.
int live_memory(memory_range* out, int max) {
    if (device(memory_fd, "/dev/mem") < 0) return emulated::live_memory(out, max);
    if (max < 1) return 0;
    out[0] = {0, emulated::memory_size};
    return 1;
}

std::uint32_t live_memory_version() {
    static std::uint32_t calls = 0;
    if (device(memory_fd, "/dev/mem") < 0) return emulated::live_memory_version();
    return ++calls;
}

}  // namespace dos
