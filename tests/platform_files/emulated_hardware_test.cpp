// The emulated PC: its stored megabyte and ports, and the live parts that
// read the sources a backend connects (here a fake screen, key queue and
// clocks that each test sets).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/emulated_hardware.h"

namespace {

namespace emu = dos::emulated;

struct fake_pc {
    dos::screen_model screen{80, 25};
    std::vector<dos::key_code> waiting;
    dos::key_code last = 0;
    dos::date date{2026, 22, 12};
    dos::time time{30, 14, 0, 0};  // 14:30:00.00
    std::uint64_t ns = 0;
};

fake_pc* pc = nullptr;

// Powers the machine on with a fresh fake behind it.
void power_on(fake_pc& f) {
    pc = &f;
    emu::live_sources s;
    s.screen = [] { return &pc->screen; };
    s.keys_waiting = [](dos::key_code* out, int max) {
        int n = 0;
        for (; n < max && n < static_cast<int>(pc->waiting.size()); ++n) out[n] = pc->waiting[static_cast<std::size_t>(n)];
        return n;
    };
    s.last_key = [] { return pc->last; };
    s.clock = [](dos::date& d, dos::time& t) {
        d = pc->date;
        t = pc->time;
    };
    s.monotonic_ns = [] { return pc->ns; };
    emu::reset();
    emu::connect(s);
}

std::uint8_t cmos(std::uint8_t index) {
    emu::port_out(0x70, index);
    return emu::port_in(0x71);
}

std::uint16_t word_at(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint16_t>(emu::peek(segment, offset) | emu::peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

TEST(emulated_hardware, memory_wraps_at_one_megabyte_and_keeps_what_was_written) {
    fake_pc f;
    power_on(f);
    emu::poke(0xFFFF, 0x0010, 0x5A);  // linear 0x100000 is 0 again
    EXPECT_EQ(emu::peek(0x0000, 0x0000), 0x5A);
    emu::poke(0x1234, 0x0005, 0xA5);
    EXPECT_EQ(emu::peek(0x1000, 0x2345), 0xA5);  // the same linear address 0x12345
    EXPECT_EQ(emu::linear_address(0xFFFF, 0xFFFF), 0x0FFEFu);
    EXPECT_EQ(emu::peek(0xF000, 0xFFFE), 0xFC);  // the model byte
    emu::reset();
    EXPECT_EQ(emu::peek(0x1234, 0x0005), 0);
}

TEST(emulated_hardware, unassigned_ports_read_ff_and_ignore_writes_pic_masks_keep_them) {
    fake_pc f;
    power_on(f);
    for (const std::uint16_t port : {0x0378, 0x0000, 0xFFFF, 0x03B5}) {
        emu::port_out(port, 0x42);
        EXPECT_EQ(emu::port_in(port), 0xFF) << port;
    }
    emu::port_out(0x21, 0xFD);
    emu::port_out(0xA1, 0x12);
    EXPECT_EQ(emu::port_in(0x21), 0xFD);
    EXPECT_EQ(emu::port_in(0xA1), 0x12);
}

TEST(emulated_hardware, cmos_clock_reads_the_clock_in_bcd_and_keeps_its_ram) {
    fake_pc f;
    f.date = {2026, 22, 12};  // a Tuesday
    f.time = {59, 23, 42, 7};
    power_on(f);
    EXPECT_EQ(cmos(0x00), 0x07);
    EXPECT_EQ(cmos(0x02), 0x59);
    EXPECT_EQ(cmos(0x04), 0x23);
    EXPECT_EQ(cmos(0x06), 3);  // 1 = Sunday
    EXPECT_EQ(cmos(0x07), 0x22);
    EXPECT_EQ(cmos(0x08), 0x12);
    EXPECT_EQ(cmos(0x09), 0x26);
    EXPECT_EQ(cmos(0x32), 0x20);
    EXPECT_EQ(cmos(0x0D), 0x80);
    f.time.second = 8;  // the clock ticks: read afresh
    EXPECT_EQ(cmos(0x00), 0x08);
    emu::port_out(0x70, 0x00);
    emu::port_out(0x71, 0x30);  // the host's clock is not set through the port
    EXPECT_EQ(cmos(0x00), 0x08);
    emu::port_out(0x70, 0x40);
    emu::port_out(0x71, 0x99);  // RAM keeps a byte
    EXPECT_EQ(cmos(0x40), 0x99);
    emu::port_out(0x70, 0x0B);
    emu::port_out(0x71, 0x04);  // binary, 12 hours
    EXPECT_EQ(cmos(0x02), 59);
    EXPECT_EQ(cmos(0x04), 0x80 | 11);  // 11 p.m.
}

// The hour byte in every form status B selects: 12-hour mode reads 12 at
// noon and midnight, with bit 7 for p.m.
TEST(emulated_hardware, cmos_hour_in_both_modes_in_bcd_and_binary) {
    const struct {
        int hour;
        std::uint8_t bcd24, binary24, bcd12, binary12;
    } cases[] = {
        {0, 0x00, 0, 0x12, 12},         {1, 0x01, 1, 0x01, 1},          {11, 0x11, 11, 0x11, 11},
        {12, 0x12, 12, 0x92, 0x80 | 12}, {13, 0x13, 13, 0x81, 0x80 | 1}, {23, 0x23, 23, 0x91, 0x80 | 11},
    };
    fake_pc f;
    power_on(f);
    for (const auto& c : cases) {
        f.time.hour = static_cast<std::uint8_t>(c.hour);
        const struct {
            std::uint8_t status_b, expected;
        } modes[] = {{0x02, c.bcd24}, {0x06, c.binary24}, {0x00, c.bcd12}, {0x04, c.binary12}};
        for (const auto& mode : modes) {
            emu::port_out(0x70, 0x0B);
            emu::port_out(0x71, mode.status_b);
            EXPECT_EQ(cmos(0x04), mode.expected) << "hour " << c.hour << ", status B " << int{mode.status_b};
        }
    }
}

TEST(emulated_hardware, timer_counts_down_at_its_rate_and_latches) {
    fake_pc f;
    power_on(f);
    auto read_counter0 = [] {
        const int low = emu::port_in(0x40);
        return low | emu::port_in(0x40) << 8;
    };
    f.ns = 1000000;  // 1 ms: 1193 ticks
    EXPECT_EQ(read_counter0(), 65536 - 1193);
    emu::port_out(0x43, 0x00);  // latch counter 0
    f.ns = 2000000;
    EXPECT_EQ(read_counter0(), 65536 - 1193);  // the latched count
    EXPECT_EQ(read_counter0(), 65536 - 2386);  // then live again
    emu::port_out(0x43, 0x34);  // counter 0, low then high, mode 2
    emu::port_out(0x40, 0x00);
    emu::port_out(0x40, 0x10);  // reload 4096 at 2 ms
    f.ns = 3000000;
    EXPECT_EQ(read_counter0(), 4096 - 1193);
}

TEST(emulated_hardware, keyboard_controller_shows_a_waiting_key_and_the_last_scan_code) {
    fake_pc f;
    power_on(f);
    EXPECT_EQ(emu::port_in(0x64) & 0x01, 0);
    f.waiting = {0x1E61};
    f.last = 0x1E61;
    EXPECT_EQ(emu::port_in(0x64) & 0x01, 1);
    EXPECT_EQ(emu::port_in(0x60), 0x1E);
    // The BIOS keyboard buffer holds the waiting keys between head and tail.
    f.waiting = {0x1E61, 0x3062};
    EXPECT_EQ(word_at(0x40, 0x1A), 0x1E);
    EXPECT_EQ(word_at(0x40, 0x1C), 0x22);
    EXPECT_EQ(word_at(0x40, 0x1E), 0x1E61);
    EXPECT_EQ(word_at(0x40, 0x20), 0x3062);
}

TEST(emulated_hardware, video_memory_is_the_screen_and_a_poked_byte_appears) {
    fake_pc f;
    f.screen.resize(21, 8);
    power_on(f);
    f.screen.go_to(1, 2);
    f.screen.write("HI", 2);
    EXPECT_EQ(emu::peek(0xB800, 42), 'H');  // row 2 starts 21 cells in
    EXPECT_EQ(emu::peek(0xB800, 43), 0x07);
    EXPECT_EQ(emu::peek(0xB800, 44), 'I');
    const std::string word = "KAVRIL";
    for (std::size_t i = 0; i < word.size(); ++i) emu::poke(0xB800, static_cast<std::uint16_t>(2 * i), static_cast<std::uint8_t>(word[i]));
    EXPECT_EQ(f.screen.row_bytes(1), word);
    const std::uint64_t changes = f.screen.changes;
    emu::poke(0xB800, 1, 0x1F);  // an attribute is the cell's, and the screen shows it
    EXPECT_EQ(emu::peek(0xB800, 1), 0x1F);
    EXPECT_EQ(emu::peek(0xB800, 3), 0x07);
    EXPECT_EQ(f.screen.attribute_at(1, 1), 0x1F);
    EXPECT_GT(f.screen.changes, changes);
    std::uint8_t block[4] = {};
    emu::peek_block(0xB8000, block, 4);
    EXPECT_EQ(block[1], 0x1F);
    EXPECT_EQ(block[3], 0x07);
    // The CRT controller's cursor location follows the screen's cursor.
    emu::port_out(0x3D4, 0x0F);
    EXPECT_EQ(emu::port_in(0x3D5), 21 + 2);
    emu::port_out(0x3D4, 0x0E);
    EXPECT_EQ(emu::port_in(0x3D5), 0);
}

TEST(emulated_hardware, bios_data_area_has_the_layout_cursor_and_ticks) {
    struct layout {
        int columns, rows;
    };
    for (const layout l : {layout{21, 8}, layout{80, 25}, layout{132, 43}}) {
        fake_pc f;
        f.screen.resize(l.columns, l.rows);
        f.time = {0, 1, 0, 0};  // 01:00:00 is 65543 ticks after midnight
        power_on(f);
        f.screen.go_to(5, 3);
        EXPECT_EQ(word_at(0x40, 0x4A), l.columns);
        EXPECT_EQ(emu::peek(0x40, 0x84), l.rows - 1);
        EXPECT_EQ(emu::peek(0x40, 0x50), 4);
        EXPECT_EQ(emu::peek(0x40, 0x51), 2);
        EXPECT_EQ(word_at(0x40, 0x6C) | word_at(0x40, 0x6E) << 16, 65543);
    }
}

}  // namespace
