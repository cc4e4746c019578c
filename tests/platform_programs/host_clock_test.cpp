// The host's choice between the emulated PC and the real hardware, for DOS's
// date and time, the ports and the memory: the host's clock and devices
// only when the real hardware is asked for (KAVRIL_REAL_HARDWARE=1, with no
// KAVRIL_EMULATE_HARDWARE=1) and the process may have them, the emulated
// PC's otherwise, root included. The host's clock setter and device opener
// are recording stand-ins here (system_clock_stand_in.h), so these tests
// can never set the host's clock or touch its ports or memory.
//
// The choice is made once per run: each case runs in a run of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/emulated_hardware.h"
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

// Sets the two variables that choose the hardware (nullptr: unset).
void hardware_asked(const char* real, const char* emulate) {
    const auto put = [](const char* name, const char* value) {
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    put("KAVRIL_REAL_HARDWARE", real);
    put("KAVRIL_EMULATE_HARDWARE", emulate);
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

TEST(host_hardware, the_default_is_the_emulated_pc_even_for_root_and_touches_no_device) {
    // Every way of not asking for the real hardware by name, as root that
    // could have it all.
    const std::vector<std::pair<const char*, const char*>> settings = {
        {nullptr, nullptr}, {"0", nullptr}, {"yes", nullptr}, {"1", "1"}, {nullptr, "1"}};
    for (const auto& [real, emulate] : settings) {
        in_fresh_process([real, emulate] {
            hardware_asked(real, emulate);
            stand_in::root = true;
            stand_in::devices_open = true;
            expect_the_emulated_clock_is_set();
            dos::port_out(0x0021, 0x42);
            EXPECT_EQ(dos::port_in(0x0021), 0x42);
            EXPECT_EQ(dos::emulated::port_in(0x0021), 0x42);
            dos::poke_byte(0x1234, 0x0005, 0x99);
            EXPECT_EQ(dos::emulated::peek(0x1234, 0x0005), 0x99);
            std::uint8_t block[4] = {};
            dos::peek_block(0x12345, block, 4);
            EXPECT_EQ(block[0], 0x99);
            dos::memory_range ranges[8];
            EXPECT_GT(dos::live_memory(ranges, 8), 1) << "the emulated PC's few live stretches";
            EXPECT_EQ(dos::hardware_note(), nullptr);
            EXPECT_TRUE(stand_in::opened.empty()) << stand_in::opened.front();
            EXPECT_TRUE(stand_in::set.empty()) << "the host's clock setter was called";
        });
    }
}

TEST(host_hardware, an_ordinary_user_sets_the_emulated_pcs_clock_even_when_the_real_one_is_asked_for) {
    in_fresh_process([] {
        hardware_asked("1", nullptr);
        stand_in::root = false;
        expect_the_emulated_clock_is_set();
        EXPECT_STREQ(dos::hardware_note(), "Real HW: no access");
        EXPECT_EQ(stand_in::opened, (std::vector<std::string>{"/dev/port", "/dev/mem"}));
    });
}

TEST(host_hardware, the_real_devices_asked_for_are_used_where_they_open) {
    in_fresh_process([] {
        hardware_asked("1", nullptr);
        stand_in::root = true;
        stand_in::devices_open = true;
        dos::port_out(0x0070, 0x09);  // into the scratch file, not the emulated CMOS index
        EXPECT_EQ(dos::port_in(0x0070), 0x09);
        EXPECT_NE(dos::emulated::port_in(0x0070), 0x09);
        dos::poke_byte(0xB800, 0x0000, 'Z');
        EXPECT_EQ(dos::peek_byte(0xB800, 0x0000), 'Z');
        EXPECT_NE(dos::emulated::peek(0xB800, 0x0000), 'Z');
        dos::memory_range ranges[8];
        ASSERT_EQ(dos::live_memory(ranges, 8), 1);
        EXPECT_EQ(ranges[0].size, 0x100000u);
        EXPECT_STREQ(dos::hardware_note(), "Real HW in use");
        EXPECT_LE(std::strlen(dos::hardware_note()), 19u);
        EXPECT_EQ(stand_in::opened, (std::vector<std::string>{"/dev/port", "/dev/mem"}));
    });
}

TEST(host_hardware, root_on_the_real_hardware_sets_the_hosts_clock) {
    in_fresh_process([] {
        hardware_asked("1", nullptr);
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
        // Only the clock could be had: the devices did not open.
        EXPECT_STREQ(dos::hardware_note(), "Real HW in use");
    });
}

TEST(host_hardware, root_whom_the_host_refuses_gets_the_emulated_clock_from_then_on) {
    in_fresh_process([] {
        hardware_asked("1", nullptr);
        stand_in::root = true;
        stand_in::refusal = EPERM;  // a container without the right to set the clock
        dos::set_time({.minute = 0, .hour = 3, .hundredths = 0, .second = 0});
        EXPECT_EQ(stand_in::set.size(), 1u);
        dos::time t{};
        dos::get_time(t);
        EXPECT_NEAR(seconds_of_day(t), 3 * 3600, 1);
        expect_the_emulated_clock_is_set();  // asks the host no more
        EXPECT_STREQ(dos::hardware_note(), "Real HW: no access");
    });
}

}  // namespace
