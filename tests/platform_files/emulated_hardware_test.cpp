// The emulated ports and real-mode megabyte.
#include <gtest/gtest.h>

#include "platform/common/emulated_hardware.h"

namespace {

namespace emu = dos::emulated;

TEST(emulated_hardware, memory_wraps_at_one_megabyte_and_aliases_segments) {
    emu::reset();
    emu::poke(0xFFFF, 0x0010, 0x5A);  // linear 0x100000 is 0 again
    EXPECT_EQ(emu::peek(0x0000, 0x0000), 0x5A);
    emu::poke(0x1234, 0x0005, 0xA5);
    EXPECT_EQ(emu::peek(0x1000, 0x2345), 0xA5);  // the same linear address 0x12345
    EXPECT_EQ(emu::linear_address(0xFFFF, 0xFFFF), 0x0FFEFu);
    EXPECT_EQ(emu::peek(0x0040, 0x004A) | emu::peek(0x0040, 0x004B) << 8, 80);  // screen columns
    emu::reset();
    EXPECT_EQ(emu::peek(0x1234, 0x0005), 0);
}

TEST(emulated_hardware, ports_read_back_what_was_written) {
    emu::reset();
    EXPECT_EQ(emu::port_in(0x0378), 0xFF);
    emu::port_out(0x0378, 0x42);
    emu::port_out(0xFFFF, 0x01);
    EXPECT_EQ(emu::port_in(0x0378), 0x42);
    EXPECT_EQ(emu::port_in(0xFFFF), 0x01);
    EXPECT_EQ(emu::port_in(0x0000), 0xFF);
}

}  // namespace
