// The emulated PC's memory: a stored megabyte with two live areas, the
// text video memory and the BIOS data area.
#include "emulated_hardware.h"

#include <cstring>

#include "emulated_machine.h"

namespace dos::emulated {
namespace detail {
namespace {

machine& raw() {
    static machine storage;  // 1.1 MB: static, so that it costs nothing until used
    return storage;
}

bool powered_on = false;

}  // namespace

machine& state() {
    if (!powered_on) reset();
    return raw();
}

screen_view current_screen(const machine& m) {
    screen_view v;
    if (m.sources.screen == nullptr) return v;
    const screen_model* s = m.sources.screen();
    if (s == nullptr) return v;
    v.columns = s->width;
    v.rows = s->height;
    v.cursor_column = s->cursor_column;
    v.cursor_row = s->cursor_row;
    return v;
}

std::uint64_t now_ns(const machine& m) { return m.sources.monotonic_ns != nullptr ? m.sources.monotonic_ns() : 0; }

}  // namespace detail

namespace {

using detail::machine;

constexpr std::uint32_t bios_data = 0x400;
constexpr std::uint32_t video_memory = 0xB8000;
constexpr std::uint32_t video_memory_size = 0x8000;  // B800:0000 to B800:7FFF

// BIOS data area offsets (from 0040:0000).
constexpr std::uint32_t kb_head = 0x1A, kb_tail = 0x1C, kb_buffer = 0x1E, kb_buffer_end = 0x3E;
constexpr std::uint32_t screen_columns = 0x4A, page_size = 0x4C, cursor_positions = 0x50;
constexpr std::uint32_t timer_ticks = 0x6C, screen_rows_less_one = 0x84;
constexpr int kb_slots = 15;  // a 16-word ring holds 15 keys

void put_word(machine& m, std::uint32_t at, std::uint16_t value) {
    m.memory[at] = static_cast<std::uint8_t>(value & 0xFF);
    m.memory[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t byte_of(std::uint32_t value, std::uint32_t index) { return static_cast<std::uint8_t>(value >> (8 * index)); }

// Ticks since midnight at 1,193,182 / 65,536 per second (about 18.2).
std::uint32_t ticks_since_midnight(const machine& m) {
    if (m.sources.clock == nullptr) return 0;
    date d{};
    time t{};
    detail::clock_now(m, d, t);
    const std::uint64_t hundredths = ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
    return static_cast<std::uint32_t>(hundredths * 1193182u / (65536u * 100u));
}

std::uint32_t page_bytes(const detail::screen_view& s) {
    return (static_cast<std::uint32_t>(s.columns * s.rows * 2) + 0xFF) & ~0xFFu;  // 4096 for 80 x 25
}

// The sources behind the live BIOS bytes, each asked once, when first needed.
class bios_sources {
public:
    explicit bios_sources(const machine& m) : m_(m) {}
    const detail::screen_view& screen() {
        if (!have_screen_) screen_ = detail::current_screen(m_), have_screen_ = true;
        return screen_;
    }
    int keys(const key_code*& waiting) {
        if (key_count_ < 0) key_count_ = m_.sources.keys_waiting != nullptr ? m_.sources.keys_waiting(keys_, kb_slots) : 0;
        waiting = keys_;
        return key_count_;
    }
    std::uint32_t ticks() {
        if (!have_ticks_) ticks_ = ticks_since_midnight(m_), have_ticks_ = true;
        return ticks_;
    }

private:
    const machine& m_;
    detail::screen_view screen_;
    bool have_screen_ = false;
    key_code keys_[kb_slots] = {};
    int key_count_ = -1;
    std::uint32_t ticks_ = 0;
    bool have_ticks_ = false;
};

// A byte of the BIOS data area that the machine's state gives; false when
// the byte is not one of them.
bool live_bios_byte(bios_sources& src, std::uint32_t at, std::uint8_t& value) {
    if (at >= kb_head && at < kb_buffer_end) {
        const key_code* waiting = nullptr;
        const int count = src.keys(waiting);
        if (at < kb_head + 2) return (value = byte_of(kb_buffer, at - kb_head)), true;
        if (at < kb_tail + 2) return (value = byte_of(kb_buffer + 2u * static_cast<std::uint32_t>(count), at - kb_tail)), true;
        const int slot = static_cast<int>((at - kb_buffer) / 2);
        if (slot >= count) return false;  // past the waiting keys: what the ring held
        value = byte_of(waiting[slot], (at - kb_buffer) % 2);  // character, then scan code
        return true;
    }
    const detail::screen_view& s = src.screen();
    if (at >= screen_columns && at < screen_columns + 2) return (value = byte_of(static_cast<std::uint32_t>(s.columns), at - screen_columns)), true;
    if (at >= page_size && at < page_size + 2) return (value = byte_of(page_bytes(s), at - page_size)), true;
    if (at == cursor_positions) return (value = static_cast<std::uint8_t>(s.cursor_column - 1)), true;
    if (at == cursor_positions + 1) return (value = static_cast<std::uint8_t>(s.cursor_row - 1)), true;
    if (at >= timer_ticks && at < timer_ticks + 4) return (value = byte_of(src.ticks(), at - timer_ticks)), true;
    if (at == screen_rows_less_one) return (value = static_cast<std::uint8_t>(s.rows - 1)), true;
    return false;
}

// The screen behind a byte of video memory (a character byte at an even
// offset, its attribute at the odd one after it) and the cell's index, or
// nullptr past the screen's cells.
screen_model* video_screen(const machine& m, std::uint32_t at, std::size_t& index) {
    if (m.sources.screen == nullptr) return nullptr;
    screen_model* s = m.sources.screen();
    index = at / 2;
    return s != nullptr && index < s->cells.size() ? s : nullptr;
}

// A cell's byte in video memory: a two-byte character shows its lead byte.
std::uint8_t video_byte(const screen_model& s, std::size_t index, bool attribute) {
    if (attribute) return s.attributes[index];
    const cell c = s.cells[index];
    return static_cast<std::uint8_t>(c > 0xFF ? c >> 8 : c);
}

std::uint8_t live_peek(const machine& m, bios_sources& src, std::uint32_t linear) {
    if (linear - video_memory < video_memory_size) {
        std::size_t index = 0;
        const screen_model* s = video_screen(m, linear - video_memory, index);
        return s != nullptr ? video_byte(*s, index, linear % 2 != 0) : m.memory[linear];
    }
    std::uint8_t value = 0;
    return live_bios_byte(src, linear - bios_data, value) ? value : m.memory[linear];
}

// The stretches that live_peek computes: every byte outside them reads as
// stored. Kept beside live_bios_byte, which gives the BIOS ones.
constexpr memory_range live_stretches[] = {
    {bios_data + kb_head, kb_buffer_end - kb_head},            // keyboard buffer with its head and tail
    {bios_data + screen_columns, 4},                           // screen columns, video page size
    {bios_data + cursor_positions, 2},                         // cursor of page 0
    {bios_data + timer_ticks, 4},                              // timer ticks since midnight
    {bios_data + screen_rows_less_one, 1},                     // screen rows minus one
    {video_memory, video_memory_size},                         // text video memory
};

// The bytes of video memory in [from, to) that the screen's cells give,
// over the stored bytes already in out (which starts at `base`).
void video_span(const machine& m, std::uint32_t base, std::uint32_t from, std::uint32_t to, std::uint8_t* out) {
    const screen_model* s = m.sources.screen != nullptr ? m.sources.screen() : nullptr;
    if (s == nullptr) return;
    for (std::uint32_t at = from; at < to; ++at) {
        const std::size_t index = (at - video_memory) / 2;
        if (index >= s->cells.size()) break;
        out[at - base] = video_byte(*s, index, at % 2 != 0);
    }
}

// Copies [linear, linear + count) of one megabyte, count not past its end.
void copy_span(const machine& m, bios_sources& src, std::uint32_t linear, std::uint8_t* out, std::uint32_t count) {
    std::memcpy(out, &m.memory[linear], count);
    for (const memory_range& r : live_stretches) {
        const std::uint32_t from = linear > r.first ? linear : r.first;
        const std::uint32_t to = linear + count < r.first + r.size ? linear + count : r.first + r.size;
        if (from >= to) continue;
        if (r.first == video_memory) {
            video_span(m, linear, from, to, out);
            continue;
        }
        for (std::uint32_t at = from; at < to; ++at) out[at - linear] = live_peek(m, src, at);
    }
}

}  // namespace

void peek_block(std::uint32_t linear, std::uint8_t* out, std::uint32_t count) {
    const machine& m = detail::state();
    bios_sources src(m);
    linear &= memory_size - 1;
    while (count > 0) {
        const std::uint32_t span = count < memory_size - linear ? count : memory_size - linear;
        copy_span(m, src, linear, out, span);
        out += span;
        count -= span;
        linear = 0;
    }
}

int live_memory(memory_range* out, int max) {
    int n = 0;
    for (const memory_range& r : live_stretches)
        if (n < max) out[n++] = r;
    return n;
}

namespace {

// What the live stretches showed at the last version asked: the BIOS bytes
// themselves, and for video memory the screen's change count.
struct live_snapshot {
    std::uint8_t bios[screen_rows_less_one + 1 - kb_head] = {};
    const screen_model* screen = nullptr;
    std::uint64_t screen_changes = 0;
    bool operator==(const live_snapshot&) const = default;
};

live_snapshot last_seen;
std::uint32_t version = 0;

}  // namespace

std::uint32_t live_memory_version() {
    const machine& m = detail::state();
    live_snapshot now;
    peek_block(bios_data + kb_head, now.bios, sizeof now.bios);
    now.screen = m.sources.screen != nullptr ? m.sources.screen() : nullptr;
    now.screen_changes = now.screen != nullptr ? now.screen->changes : 0;
    if (!(now == last_seen)) {
        last_seen = now;
        ++version;
    }
    return version;
}

void reset() {
    detail::powered_on = true;
    machine& m = detail::raw();
    m.memory.fill(0);
    // BIOS data area at 0040:0000 (the live parts are computed when read).
    put_word(m, 0x410, 0x0023);  // equipment: a floppy drive, a coprocessor, 80 x 25 colour
    put_word(m, 0x413, 640);     // conventional memory in KiB
    put_word(m, 0x41A, 0x1E);    // keyboard buffer: empty
    put_word(m, 0x41C, 0x1E);
    m.memory[0x449] = 3;         // video mode 3
    put_word(m, 0x44A, 80);      // screen columns
    put_word(m, 0x44C, 4096);    // size of the video page
    put_word(m, 0x460, 0x0607);  // cursor shape
    put_word(m, 0x463, 0x3D4);   // CRT controller port
    put_word(m, 0x480, 0x1E);    // keyboard buffer start and end
    put_word(m, 0x482, 0x3E);
    m.memory[0x484] = 24;        // screen rows minus one
    put_word(m, 0x485, 16);      // character height
    // A blank screen in every page of the text video memory.
    for (std::uint32_t at = video_memory; at < video_memory + video_memory_size; at += 2) {
        m.memory[at] = ' ';
        m.memory[at + 1] = normal_attribute;
    }
    // ROM at the top: the reset jump to F000:E05B, the BIOS date, the model byte (AT).
    const std::uint8_t reset_jump[] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
    std::memcpy(&m.memory[0xFFFF0], reset_jump, sizeof reset_jump);
    std::memcpy(&m.memory[0xFFFF5], "01/01/26", 8);
    m.memory[0xFFFFE] = 0xFC;
    detail::power_on_devices(m);
}

void connect(const live_sources& sources) { detail::state().sources = sources; }

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
    const machine& m = detail::state();
    const std::uint32_t linear = linear_address(segment, offset);
    // One test keeps the common case, plain stored memory, fast.
    if (linear - bios_data < 0x100 || linear - video_memory < video_memory_size) {
        bios_sources src(m);
        return live_peek(m, src, linear);
    }
    return m.memory[linear];
}

void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    machine& m = detail::state();
    const std::uint32_t linear = linear_address(segment, offset);
    if (linear - video_memory < video_memory_size) {
        std::size_t index = 0;
        if (screen_model* s = video_screen(m, linear - video_memory, index)) {
            if (linear % 2 != 0) s->attributes[index] = value;
            else s->cells[index] = value;
            ++s->changes;
            return;
        }
    }
    m.memory[linear] = value;  // live BIOS bytes keep it too, but show the state
}

}  // namespace dos::emulated
