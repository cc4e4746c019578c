// The host's current directory, clock, hardware and random numbers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "platform/common/drives.h"
#include "platform/common/emulated_hardware.h"
#include "platform/dos.h"
#include "tests/platform_files/host_tree.h"
#include "tests/platform_programs/console_stub.h"

namespace {

using test_files::cwd_guard;
using test_files::host_tree;

// The drive table is global, so it is emptied before and after: C: must name this test's tree
// only, and no later test should find it there.
TEST(current_directory, is_the_host_directory_as_a_dos_path) {
    host_tree tree;
    tree.make_dir("Long Directory/bin");
    dos::drives::clear_all();
    dos::drives::set('C', tree.root);
    cwd_guard inside(tree.path("Long Directory/bin"));
    char buffer[127];
    ASSERT_EQ(dos::current_directory(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\Long Directory\\bin");
    // The path has 21 characters and needs 22 bytes with its terminator, so 10 are too few.
    char small[10];
    EXPECT_EQ(dos::current_directory(small, sizeof small), -1);
    EXPECT_EQ(dos::error_code(), ENAMETOOLONG);
    dos::drives::clear_all();
}

TEST(host_clock, reads_the_local_date_and_time) {
    // The clock is only read here: tests never set it.
    dos::date d{};
    dos::time t{};
    // Taken before DOS is asked, so the DOS time can only be equal or slightly later.
    const std::time_t before = std::time(nullptr);
    dos::get_date(d);
    dos::get_time(t);
    std::tm local{};
    ::localtime_r(&before, &local);
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(d.month, local.tm_mon + 1);
    EXPECT_EQ(d.day, local.tm_mday);
    const int seconds_then = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int seconds_now = t.hour * 3600 + t.minute * 60 + t.second;
    EXPECT_LE(std::abs(seconds_now - seconds_then) % 86399, 2);
    EXPECT_LT(t.hundredths, 100);
}

TEST(host_hardware, emulated_when_forced) {
    ::setenv("KAVRIL_EMULATE_HARDWARE", "1", 1);  // before the first access: never the real devices
    dos::port_out(0x0021, 0x42);
    EXPECT_EQ(dos::port_in(0x0021), 0x42);
    // Asking the emulated PC directly shows that the write above went there and not to a device.
    EXPECT_EQ(dos::emulated::port_in(0x0021), 0x42);
    // FFFF:0010 is linear 0xFFFF0 + 0x10 = 0x100000, one past the first megabyte, which wraps to
    // address 0.
    dos::poke_byte(0xFFFF, 0x0010, 0x99);
    EXPECT_EQ(dos::peek_byte(0x0000, 0x0000), 0x99);
    // Live on the console's screen: its columns, and a character poked into video memory.
    console_stub::reset();
    // 40 is the width that reset() gives the screen.
    EXPECT_EQ(dos::peek_byte(0x0040, 0x004A), 40);
    // B800:0000 is the character byte of the top left cell in colour text mode.
    dos::poke_byte(0xB800, 0x0000, 'Z');
    EXPECT_EQ(console_stub::screen.row_bytes(1), "Z");
}

TEST(host_random, stays_below_the_limit) {
    dos::randomize();
    // No limit here leaves a choice: 1 allows only 0, and 0 and -3 give 0 as well.
    for (int limit : {-3, 0, 1}) EXPECT_EQ(dos::random_below(limit), 0);
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) seen.insert(dos::random_below(6));
    // Equality checks both ways: no value outside 0 to 5 came, and each of the six came at least
    // once. In 600 fair draws the chance of missing one is negligible.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
