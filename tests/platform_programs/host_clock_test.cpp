// DOS's date and time on the host: the host's clock only with the real
// hardware (root, KAVRIL_EMULATE_HARDWARE not set), the emulated PC's own
// clock otherwise. The host's clock setter is a recording stand-in here
// (system_clock_stand_in.h), so these tests can never set the host's clock.
//
// The clock is chosen once per run: each case runs in a run of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "platform/dos.h"
#include "tests/platform_programs/system_clock_stand_in.h"

namespace {

namespace stand_in = system_clock_stand_in;

// "threadsafe" runs the case in a new run of this program, with none of
// the state that earlier tests left in this one.
void in_fresh_process(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

std::uint8_t cmos(std::uint8_t index) {
    dos::port_out(0x70, index);
    return dos::port_in(0x71);
}

int seconds_of_day(const dos::time& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

// The host's local time of day now, in seconds.
int host_seconds_of_day() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
}

// Sets 2030-06-15 09:15:30 through the DOS services and checks that the
// emulated PC's clock shows it everywhere, without a call to the host's
// setter.
void expect_the_emulated_clock_is_set() {
    const std::size_t calls_before = stand_in::set.size();
    dos::set_date({.year = 2030, .day = 15, .month = 6});
    dos::set_time({.minute = 15, .hour = 9, .hundredths = 0, .second = 30});
    dos::date d{};
    dos::time t{};
    dos::get_date(d);
    dos::get_time(t);
    EXPECT_EQ(d.year, 2030);
    EXPECT_EQ(d.month, 6);
    EXPECT_EQ(d.day, 15);
    EXPECT_NEAR(seconds_of_day(t), 9 * 3600 + 15 * 60 + 30, 1);
    EXPECT_EQ(cmos(0x09), 0x30);  // year, BCD
    EXPECT_EQ(cmos(0x08), 0x06);
    EXPECT_EQ(cmos(0x07), 0x15);
    EXPECT_EQ(cmos(0x04), 0x09);
    EXPECT_EQ(cmos(0x02), 0x15);
    std::uint32_t ticks = 0;
    for (int i = 3; i >= 0; --i) ticks = ticks << 8 | dos::peek_byte(0x0040, static_cast<std::uint16_t>(0x6C + i));
    EXPECT_NEAR(static_cast<double>(ticks), (9 * 3600 + 15 * 60 + 30) * 1193182.0 / 65536.0, 20.0);
    EXPECT_EQ(stand_in::set.size(), calls_before) << "the host's clock setter was called";
}

TEST(host_clock, an_ordinary_user_sets_the_emulated_pcs_clock_and_never_the_hosts) {
    in_fresh_process([] {
        ::unsetenv("KAVRIL_EMULATE_HARDWARE");
        stand_in::root = false;
        expect_the_emulated_clock_is_set();
    });
}

TEST(host_clock, root_with_the_emulated_pc_asked_for_sets_its_clock_and_never_the_hosts) {
    in_fresh_process([] {
        ::setenv("KAVRIL_EMULATE_HARDWARE", "1", 1);
        stand_in::root = true;
        expect_the_emulated_clock_is_set();
    });
}

TEST(host_clock, root_on_the_real_hardware_sets_the_hosts_clock) {
    in_fresh_process([] {
        ::unsetenv("KAVRIL_EMULATE_HARDWARE");
        stand_in::root = true;
        dos::set_time({.minute = 15, .hour = 9, .hundredths = 50, .second = 30});
        dos::set_time({.minute = 60, .hour = 9, .hundredths = 0, .second = 0});  // refused before the host is asked
        ASSERT_EQ(stand_in::set.size(), 1u);
        std::tm local{};
        ::localtime_r(&stand_in::set[0].tv_sec, &local);
        EXPECT_EQ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec, 9 * 3600 + 15 * 60 + 30);
        EXPECT_EQ(stand_in::set[0].tv_nsec, 500000000);
        // The stand-in changed nothing: DOS's time is still the host's.
        dos::time t{};
        dos::get_time(t);
        EXPECT_NEAR(seconds_of_day(t), host_seconds_of_day(), 2);
    });
}

TEST(host_clock, root_whom_the_host_refuses_gets_the_emulated_clock_from_then_on) {
    in_fresh_process([] {
        ::unsetenv("KAVRIL_EMULATE_HARDWARE");
        stand_in::root = true;
        stand_in::refusal = EPERM;  // a container without the right to set the clock
        dos::set_time({.minute = 0, .hour = 3, .hundredths = 0, .second = 0});
        EXPECT_EQ(stand_in::set.size(), 1u);
        dos::time t{};
        dos::get_time(t);
        EXPECT_NEAR(seconds_of_day(t), 3 * 3600, 1);
        expect_the_emulated_clock_is_set();  // asks the host no more
    });
}

}  // namespace
