// The test mode: keys from a key file, screens into a file, so that a run
// in an emulator without a keyboard or a screen is a scenario.
//
// Every screen written is read from the display the user looks at: text
// video memory on a PC, the BIOS's own screen on the calculator (which
// draws through the BIOS), never from the console's model of it, so that
// a screen the backend failed to bring up to date shows as it is.
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/key_script.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

// The exit status of a run that ran out of keys (see machine.h).
constexpr std::uint8_t out_of_keys_status = 3;
// With the key file used up, a program that keeps looking for a key (a
// game, the clock) ends as at a blocking wait after about ten seconds.
constexpr std::uint32_t ticks_before_giving_up = 182;

bool active = false;
bool finished = false;
key_script script;

// The next key of the file, with what the file says before it.
struct upcoming_key {
    bool read = false;
    bool none = false;   // the file is used up
    std::uint16_t code = 0;
    std::uint32_t looks = 0;   // looks to answer "no key" first
    bool keep_screen = false;  // keep the screen when the key comes
};
upcoming_key upcoming;
std::uint32_t looked = 0;  // looks answered "no key" for the upcoming key
std::uint32_t used = 0;    // keys taken, those of earlier programs included
std::uint32_t out_since = 0;
bool out_clock_started = false;
char dump_path[80];

constexpr int most_random_values = 64;
std::uint16_t random_values[most_random_values];
int random_count = 0;
int random_next = 0;

bool read_upcoming() {
    if (upcoming.read) return !upcoming.none;
    upcoming = upcoming_key{};
    upcoming.read = true;
    script_item item;
    while (script.next(item)) {
        switch (item.kind) {
        case script_item::key:
            upcoming.code = item.code;
            return true;
        case script_item::wait: upcoming.looks += item.number; break;
        case script_item::screen: upcoming.keep_screen = true; break;
        case script_item::random_value: break;  // taken at the start
        }
    }
    upcoming.none = true;
    return false;
}

std::uint32_t position_from_environment() {
    char value[8];
    if (!environment_value("KAVRIL_KEYPOS", value, sizeof value)) return 0;
    std::uint32_t n = 0;
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    return n;
}

void take_random_values() {
    key_script all{script.text, script.size};
    script_item item;
    while (all.next(item))
        if (item.kind == script_item::random_value && random_count < most_random_values)
            random_values[random_count++] = static_cast<std::uint16_t>(item.number);
}

void write_all(int handle, const char* bytes, std::size_t count) {
    if (count > 0) dos::file_write(handle, bytes, static_cast<std::uint32_t>(count));
}

// A video service of the BIOS on the active page; gives DX << 16 | AX.
[[gnu::noinline]] std::uint32_t video_service(std::uint16_t ax, std::uint16_t dx) {
    regs r;
    r.ax = ax;
    r.bx = static_cast<std::uint32_t>(far_peek(bios_data, 0x62) << 8);
    r.dx = dx;
    int10(r);
    return static_cast<std::uint32_t>(lo(r.dx)) << 16 | lo(r.ax);
}

// The character a cell of the display shows: from text video memory on a
// PC, from the BIOS (cursor there, read the character) on the calculator.
[[gnu::noinline]] std::uint8_t shown_at(int column, int row) {
    const std::uint8_t mode = far_peek(bios_data, 0x49);
    const std::uint16_t columns = far_peek_word(bios_data, 0x4A);
    if (columns != 21 && (mode <= 3 || mode == 7))
        return far_peek(mode == 7 ? 0xB000 : 0xB800,
                        static_cast<std::uint16_t>(far_peek_word(bios_data, 0x4E) + ((row - 1) * columns + column - 1) * 2));
    video_service(0x0200, static_cast<std::uint16_t>((row - 1) << 8 | (column - 1)));
    return static_cast<std::uint8_t>(video_service(0x0800, 0));
}

// A screen into the file `path`: a heading line, then every row of the program's
// window as the display shows it (a 0 byte as a blank), trailing blanks
// dropped.
void write_block(const char* path, const char* heading) {
    regs r;
    r.ax = 0x3C00;  // create, or cut to nothing
    r.dx = address(path);
    if (int21(r)) return;
    const int handle = lo(r.ax);
    write_all(handle, heading, std::strlen(heading));
    write_all(handle, "\n", 1);
    const dos::text_info window = dos::read_text_info();
    const std::uint16_t cursor = static_cast<std::uint16_t>(video_service(0x0300, 0) >> 16);
    char row[257];
    for (int y = 1; y <= window.screenheight; ++y) {
        std::size_t kept = 0;
        for (int x = 1; x <= window.screenwidth; ++x) {
            const std::uint8_t c = shown_at(x, y);
            row[x - 1] = static_cast<char>(c == 0 ? ' ' : c);
            if (row[x - 1] != ' ') kept = static_cast<std::size_t>(x);
        }
        row[kept] = '\n';
        write_all(handle, row, kept + 1);
    }
    video_service(0x0200, cursor);  // where reading through the BIOS moved it from
    dos::file_close(handle);
}

// A kept screen goes to Knnnnn.TXT beside the dump, nnnnn the number of
// keys taken before it.
void keep_screen_if_asked() {
    if (!upcoming.keep_screen || dump_path[0] == 0) return;
    upcoming.keep_screen = false;
    char path[sizeof dump_path + 12];
    std::strcpy(path, dump_path);
    char* name = std::strrchr(path, '\\');
    name = name == nullptr ? path : name + 1;
    const unsigned long keys = used;
    std::snprintf(name, 12, "K%05lu.TXT", keys);
    char heading[24];
    std::snprintf(heading, sizeof heading, "screen at key %lu", keys);
    write_block(path, heading);
}

// The final screen, as the display shows it now.
void finish_as_shown(const char* ending) {
    if (!active || finished) return;
    finished = true;
    if (dump_path[0] != 0) write_block(dump_path, ending);
}

[[noreturn]] void end_out_of_keys() {
    finish_as_shown("out of keys");
    console_hand_over();
    regs r;
    r.ax = 0x4C00 | out_of_keys_status;
    int21(r);
    for (;;) {
    }
}

// A look that finds no key lasts a millisecond, as on the simulated
// machine, so that a program's looking loop lets real time pass. (The
// event wait, as every wait: the BIOS's blocking wait fails while an event
// wait runs and lets DOSBox touch memory through the caller's DS:SI.)
void pause_a_millisecond() { timed_wait(1, false); }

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
    take_random_values();
    for (std::uint32_t skip = position_from_environment(); skip > 0; --skip) {
        if (!read_upcoming()) break;
        upcoming.read = false;
        ++used;
    }
}

bool test_mode() { return active; }

bool test_key_waiting() {
    if (!read_upcoming()) {
        if (!out_clock_started) {
            out_clock_started = true;
            out_since = bios_ticks();
        } else if (bios_ticks() - out_since > ticks_before_giving_up) {
            end_out_of_keys();
        }
        return false;
    }
    if (looked < upcoming.looks) {
        ++looked;
        pause_a_millisecond();
        return false;
    }
    keep_screen_if_asked();
    return true;
}

dos::key_code test_next_key() {
    if (!read_upcoming()) end_out_of_keys();
    // At a blocking wait the looks still to come pass as time.
    for (; looked < upcoming.looks; ++looked) pause_a_millisecond();
    keep_screen_if_asked();
    upcoming.read = false;
    looked = 0;
    ++used;
    return upcoming.code;
}

bool test_random_value(int limit, int& value) {
    if (!active || random_count == 0) return false;
    const int v = random_values[random_next++ % random_count] % limit;
    value = v < 0 ? v + limit : v;
    return true;
}

void test_mode_hand_over() {
    if (!active) return;
    char digits[6] = "00000";
    std::uint32_t v = used;
    for (int i = 4; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    environment_rewrite("KAVRIL_KEYPOS", digits);
}

void test_mode_finish(const char* ending) {
    // The program is handing the screen over (it ends, or another program
    // replaces it): the hand-over draws what is still to be drawn, and the
    // user then sees that.
    if (!active || finished) return;
    console_render();
    finish_as_shown(ending);
}

}  // namespace dos16
