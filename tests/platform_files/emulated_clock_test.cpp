// The emulated PC's own clock: it runs from its base clock (here a fake the
// test moves), setting it moves it away by an offset, and the CMOS clock
// and the BIOS tick count show the same time as the DOS services.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/common/emulated_hardware.h"

namespace {

namespace emu = dos::emulated;

dos::date base_date{};
dos::time base_time{};

void power_on(dos::date d, dos::time t) {
    base_date = d;
    base_time = t;
    emu::live_sources s;
    s.clock = [](dos::date& dd, dos::time& tt) {
        dd = base_date;
        tt = base_time;
    };
    emu::reset();
    emu::connect(s);
}

dos::date ymd(int year, int month, int day) {
    return {.year = static_cast<std::uint16_t>(year), .day = static_cast<std::uint8_t>(day), .month = static_cast<std::uint8_t>(month)};
}
dos::time hms(int hour, int minute, int second, int hundredths = 0) {
    return {.minute = static_cast<std::uint8_t>(minute), .hour = static_cast<std::uint8_t>(hour),
            .hundredths = static_cast<std::uint8_t>(hundredths), .second = static_cast<std::uint8_t>(second)};
}

std::string shown() {
    dos::date d{};
    dos::time t{};
    emu::read_clock(d, t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second, t.hundredths);
    return text;
}

std::uint8_t cmos(std::uint8_t index) {
    emu::port_out(0x70, index);
    return emu::port_in(0x71);
}

std::uint32_t ticks() {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | emu::peek(0x0040, static_cast<std::uint16_t>(0x6C + i));
    return value;
}

TEST(emulated_clock, shows_its_base_clock_until_set_then_runs_on_from_the_setting) {
    power_on(ymd(2026, 12, 22), hms(14, 30, 0, 25));
    EXPECT_EQ(shown(), "2026-12-22 14:30:00.25");
    emu::set_clock_time(hms(9, 15, 30));
    EXPECT_EQ(shown(), "2026-12-22 09:15:30.00");
    base_time = hms(14, 30, 2, 75);  // two and a half seconds on
    EXPECT_EQ(shown(), "2026-12-22 09:15:32.50");
    emu::set_clock_date(ymd(2030, 6, 15));  // the time of day stays
    EXPECT_EQ(shown(), "2030-06-15 09:15:32.50");
    // The CMOS clock (BCD, 24 hours) and the tick count show the same clock.
    EXPECT_EQ(cmos(0x04), 0x09);
    EXPECT_EQ(cmos(0x02), 0x15);
    EXPECT_EQ(cmos(0x00), 0x32);
    EXPECT_EQ(cmos(0x07), 0x15);
    EXPECT_EQ(cmos(0x08), 0x06);
    EXPECT_EQ(cmos(0x09), 0x30);
    EXPECT_EQ(cmos(0x32), 0x20);
    EXPECT_EQ(cmos(0x06), 0x07);  // a Saturday
    EXPECT_EQ(ticks(), 3333250ull * 1193182 / (65536 * 100));  // 09:15:32.50 at 18.2 ticks a second
    emu::reset();
    EXPECT_EQ(shown(), "2026-12-22 14:30:02.75");  // power on: the base clock again
}

TEST(emulated_clock, runs_over_midnight_month_and_year_ends_and_leap_days) {
    const struct {
        dos::date set_date;
        dos::time set_time;
        dos::date base_after;  // where the base clock has moved on to from 2026-12-22 12:00:00
        dos::time base_time_after;
        const char* expected;
    } cases[] = {
        {ymd(2027, 2, 28), hms(23, 59, 59), ymd(2026, 12, 22), hms(12, 0, 1), "2027-03-01 00:00:00.00"},
        {ymd(2028, 2, 28), hms(23, 59, 59), ymd(2026, 12, 22), hms(12, 0, 1), "2028-02-29 00:00:00.00"},
        {ymd(2099, 12, 31), hms(23, 59, 58), ymd(2026, 12, 22), hms(12, 0, 3, 1), "2100-01-01 00:00:01.01"},
        {ymd(1980, 1, 1), hms(0, 0, 0), ymd(2027, 12, 23), hms(12, 0, 0), "1981-01-01 00:00:00.00"},  // 366 days
        {ymd(2026, 12, 22), hms(0, 0, 0), ymd(2027, 1, 1), hms(11, 59, 59, 99), "2026-12-31 23:59:59.99"},
    };
    for (const auto& c : cases) {
        power_on(ymd(2026, 12, 22), hms(12, 0, 0));
        emu::set_clock_date(c.set_date);
        emu::set_clock_time(c.set_time);
        base_date = c.base_after;
        base_time = c.base_time_after;
        EXPECT_EQ(shown(), c.expected);
    }
}

TEST(emulated_clock, refuses_what_dos_refuses_and_keeps_its_time) {
    power_on(ymd(2026, 12, 22), hms(14, 30, 0));
    for (const dos::date& d : {ymd(1979, 12, 31), ymd(2100, 1, 1), ymd(2026, 2, 29), ymd(2026, 13, 1), ymd(2026, 4, 31)})
        emu::set_clock_date(d);
    for (const dos::time& t : {hms(24, 0, 0), hms(12, 60, 0), hms(12, 0, 60), hms(12, 0, 0, 100)}) emu::set_clock_time(t);
    EXPECT_EQ(shown(), "2026-12-22 14:30:00.00");
}

}  // namespace
