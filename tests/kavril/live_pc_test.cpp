// The emulated PC behind the simulated machine is live on the scenario's
// own screen, key script and clock.
#include <gtest/gtest.h>

#include <string>

#include "console/output.h"
#include "platform/dos.h"
#include "platform/sim/sim.h"

namespace {

// Reads emulated ports and memory from inside a simulated program and holds them against what the
// scenario set. Each test gets a machine from machine_of and passes sim::run a lambda as the
// program; the lambda folds its checks into an exit status, 3 when they all held and 4 otherwise,
// which the test then compares. cmos writes the register's index to port 0x70 first, since that
// selects what port 0x71 returns.
std::uint8_t cmos(std::uint8_t index) {
    dos::port_out(0x70, index);
    return dos::port_in(0x71);
}

// One decimal digit per nibble, for 0 to 99: 59 gives 5 * 16 + 9 = 0x59.
int bcd(int v) { return v / 10 * 16 + v % 10; }

sim::machine machine_of(int width, int height) {
    // Static, so that the folder outlives the returned machine, which is given just its path.
    static sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.width = width;
    m.height = height;
    return m;
}

TEST(live_pc, cmos_clock_matches_the_clock_service_as_it_moves) {
    sim::machine m = machine_of(21, 8);
    m.date = {2027, 3, 4};
    // The minute comes first: this is 23:59:00, and the 61 s delay below ends at 00:00:01.
    m.time = {59, 23, 0, 0};
    const auto run = sim::run(m, [](int, char**) {
        dos::date d{};
        dos::time t{};
        dos::get_date(d);
        dos::get_time(t);
        bool ok = cmos(0x09) == bcd(d.year % 100) && cmos(0x32) == bcd(d.year / 100) && cmos(0x08) == bcd(d.month) &&
                  cmos(0x07) == bcd(d.day) && cmos(0x04) == bcd(t.hour) && cmos(0x02) == bcd(t.minute) &&
                  cmos(0x00) == bcd(t.second);
        dos::delay_ms(61000);  // past midnight
        dos::get_date(d);
        dos::get_time(t);
        ok = ok && cmos(0x04) == 0x00 && cmos(0x02) == 0x00 && cmos(0x00) == bcd(t.second) && cmos(0x00) == 0x01;
        return ok ? 3 : 4;
    });
    EXPECT_EQ(run.status, 3);
}

TEST(live_pc, a_waiting_key_shows_in_the_keyboard_controller) {
    sim::machine m = machine_of(21, 8);
    m.keys = {0x1E61};
    m.idle_before = {{0, 5}};  // pressed after 5 ms
    const auto run = sim::run(m, [](int, char**) {
        const bool before = (dos::port_in(0x64) & 1) == 0;
        dos::delay_ms(5);
        const bool waiting = (dos::port_in(0x64) & 1) == 1 && dos::port_in(0x60) == 0x1E;
        // One key takes two bytes, so the tail has moved from 0x1E to 0x20, with the character
        // 0x61 at the start.
        const bool in_bios_buffer = dos::peek_byte(0x40, 0x1C) == 0x20 && dos::peek_byte(0x40, 0x1E) == 0x61;
        dos::wait_key();
        // Taking the key clears the ready bit, but port 0x60 keeps the last scan code.
        const bool read = (dos::port_in(0x64) & 1) == 0 && dos::port_in(0x60) == 0x1E;
        return before && waiting && in_bios_buffer && read ? 3 : 4;
    });
    EXPECT_EQ(run.status, 3);
}

TEST(live_pc, video_memory_and_bios_data_follow_each_layout) {
    struct layout {
        int columns, rows;
    };
    for (const layout l : {layout{21, 8}, layout{80, 25}}) {
        const auto run = sim::run(machine_of(l.columns, l.rows), [](int, char**) {
            const std::string word = "POKED";
            for (std::size_t i = 0; i < word.size(); ++i)
                dos::poke_byte(0xB800, static_cast<std::uint16_t>(2 * i), static_cast<std::uint8_t>(word[i]));
            dos::go_to(3, 2);
            put_text("ab");
            const int columns = dos::peek_byte(0x40, 0x4A) | dos::peek_byte(0x40, 0x4B) << 8;
            const int rows = dos::peek_byte(0x40, 0x84) + 1;
            const bool cursor = dos::peek_byte(0x40, 0x50) == 4 && dos::peek_byte(0x40, 0x51) == 1;
            // A cell is two bytes, so row 2, column 3 lies at offset 46 with 21 columns and 164
            // with 80.
            const bool text = dos::peek_byte(0xB800, static_cast<std::uint16_t>((columns + 2) * 2)) == 'a';
            print(" %d %d", columns, rows);
            return cursor && text ? 3 : 4;
        });
        EXPECT_EQ(run.row(1), "POKED");
        EXPECT_EQ(run.out, "ab " + std::to_string(l.columns) + " " + std::to_string(l.rows));
        EXPECT_EQ(run.status, 3) << l.columns;
    }
}

}  // namespace
