// The test mode: keys from a key file, the final screen into a file, so
// that a run in an emulator without a keyboard or a screen is a scenario.
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/key_script.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

bool active = false;
bool finished = false;
key_script script;
std::uint16_t pending = 0;
bool has_pending = false;
std::uint32_t used = 0;  // keys taken, those of earlier programs included
char dump_path[80];

bool take(std::uint16_t& key) {
    if (has_pending) {
        key = pending;
        has_pending = false;
        return true;
    }
    return script.next(key);
}

std::uint32_t position_from_environment() {
    char value[8];
    if (!environment_value("KAVRIL_KEYPOS", value, sizeof value)) return 0;
    std::uint32_t n = 0;
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    return n;
}

void write_all(int handle, const char* bytes, std::size_t count) {
    if (count > 0) dos::file_write(handle, bytes, static_cast<std::uint32_t>(count));
}

}  // namespace

void test_mode_start() {
    char path[80];
    if (!environment_value("KAVRIL_KEYS", path, sizeof path)) return;
    if (!environment_value("KAVRIL_DUMP", dump_path, sizeof dump_path)) dump_path[0] = 0;
    active = true;
    const int handle = dos::file_open(path, dos::open_mode::read_only);
    if (handle < 0) return;  // no keys: the first wait ends the run
    constexpr std::uint32_t most = 8192;
    auto* text = static_cast<char*>(dos::zalloc(most));
    const std::int32_t got = text == nullptr ? -1 : dos::file_read(handle, text, most);
    dos::file_close(handle);
    if (got <= 0) return;
    script.text = text;
    script.size = static_cast<std::size_t>(got);
    for (std::uint32_t skip = position_from_environment(); skip > 0; --skip) {
        std::uint16_t k;
        if (!script.next(k)) break;
        ++used;
    }
}

bool test_mode() { return active; }

bool test_key_waiting() {
    if (has_pending) return true;
    has_pending = script.next(pending);
    return has_pending;
}

dos::key_code test_next_key() {
    std::uint16_t key;
    if (!take(key)) {
        test_mode_finish("out of keys");
        console_hand_over();
        regs r;
        r.ax = 0x4C03;
        int21(r);
    }
    ++used;
    return key;
}

void test_mode_hand_over() {
    if (!active) return;
    char digits[6] = "00000";
    std::uint32_t v = used;
    for (int i = 4; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    environment_rewrite("KAVRIL_KEYPOS", digits);
}

void test_mode_finish(const char* ending) {
    if (!active || finished || dump_path[0] == 0) return;
    finished = true;
    console_render();
    regs r;
    r.ax = 0x3C00;
    r.cx = 0;
    r.dx = address(dump_path);
    if (int21(r)) return;
    const int handle = lo(r.ax);
    write_all(handle, ending, std::strlen(ending));
    write_all(handle, "\n", 1);
    char row[600];
    for (int y = 1; y <= console_height(); ++y) {
        write_all(handle, row, console_row_bytes(y, row, sizeof row));
        write_all(handle, "\n", 1);
    }
    dos::file_close(handle);
}

}  // namespace dos16
