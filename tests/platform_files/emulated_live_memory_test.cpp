// The emulated PC's memory in blocks and its live stretches: a block reads
// what as many single peeks read, every byte outside the live stretches
// stays as stored whatever the sources do, and the live version moves
// exactly when a live byte does.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/emulated_hardware.h"

namespace {

namespace emu = dos::emulated;

// The tests read the emulated megabyte whole, by single peeks or as one block, and compare two
// readings. In the first test both readings are of the same state; in the second, each follows a
// change to one of the sources. A test owns its fake sources and hands them to power_on, and the
// connected lambdas look them up again at each call. A test therefore changes the machine by
// editing the fake, with no need to connect again.
struct fake_sources {
    dos::screen_model screen{80, 25};
    std::vector<dos::key_code> waiting;
    dos::time time{30, 14, 0, 0};  // 14:30:00.00
};

// The lambdas in power_on capture nothing and reach the fake through this pointer, so the fake
// must outlive every read a test makes.
fake_sources* now = nullptr;

void power_on(fake_sources& f) {
    now = &f;
    emu::live_sources s;
    s.screen = [] { return &now->screen; };
    s.keys_waiting = [](dos::key_code* out, int max) {
        int n = 0;
        for (; n < max && n < static_cast<int>(now->waiting.size()); ++n) out[n] = now->waiting[static_cast<std::size_t>(n)];
        return n;
    };
    s.clock = [](dos::date& d, dos::time& t) {
        // The order is year, day, month. The date is fixed, so only the time of day can move the
        // clock.
        d = {2026, 22, 12};
        t = now->time;
    };
    emu::reset();
    emu::connect(s);
}

std::vector<std::uint8_t> megabyte_by_peeks() {
    std::vector<std::uint8_t> m(emu::memory_size);
    // The upper 16 bits of the address become the segment and the low 4 the offset: 0x12345 is
    // read as 1234:0005.
    for (std::uint32_t at = 0; at < emu::memory_size; ++at)
        m[at] = emu::peek(static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 15));
    return m;
}

std::vector<std::uint8_t> megabyte_by_block(std::uint32_t from = 0) {
    std::vector<std::uint8_t> m(emu::memory_size);
    emu::peek_block(from, m.data(), emu::memory_size);
    return m;
}

// The subtraction is unsigned, so an address below a stretch wraps to a huge value and fails the
// same comparison as one past its end.
bool live(std::uint32_t at) {
    dos::memory_range r[8];
    const int n = emu::live_memory(r, 8);
    for (int i = 0; i < n; ++i)
        if (at - r[i].first < r[i].size) return true;
    return false;
}

TEST(emulated_live_memory, a_block_reads_what_single_peeks_read_across_the_wrap) {
    fake_sources f;
    power_on(f);
    f.waiting = {0x1E61, 0x3062};
    f.screen.write("Hello", 5);
    emu::poke(0x1234, 5, 0xA5);
    emu::poke(0xFFFF, 0x000F, 0x5A);  // the last byte of the megabyte
    const std::vector<std::uint8_t> single = megabyte_by_peeks();
    EXPECT_EQ(megabyte_by_block(), single);
    // From near the end on: the block wraps to address 0.
    const std::vector<std::uint8_t> rotated = megabyte_by_block(emu::memory_size - 3);
    // Index 2 is the megabyte's last byte, since the block starts 3 before the end; index 3 is
    // address 0.
    EXPECT_EQ(rotated[2], 0x5A);
    for (std::uint32_t i = 0; i < emu::memory_size; ++i)
        ASSERT_EQ(rotated[i], single[(i + emu::memory_size - 3) % emu::memory_size]) << i;
}

TEST(emulated_live_memory, only_the_live_stretches_change_by_themselves_and_the_version_tells) {
    fake_sources f;
    power_on(f);
    const std::vector<std::uint8_t> before = megabyte_by_peeks();
    const std::uint32_t v0 = emu::live_memory_version();
    EXPECT_EQ(emu::live_memory_version(), v0);  // nothing moved

    struct change {
        const char* what;
        void (*apply)(fake_sources&);
    };
    // The changes add up: each is compared with the memory the one before it left, not with the
    // first reading.
    const change changes[] = {
        {"time passes", [](fake_sources& s) { s.time.second = 7; }},
        {"keys arrive", [](fake_sources& s) { s.waiting = {0x1E61, 0x1C0D}; }},
        {"the screen is written", [](fake_sources& s) { s.screen.write("Key at 12:3", 11); }},
        {"the screen is resized", [](fake_sources& s) { s.screen.resize(21, 8); }},
    };
    std::uint32_t version = v0;
    std::vector<std::uint8_t> last = before;
    for (const change& c : changes) {
        c.apply(f);
        const std::vector<std::uint8_t> after = megabyte_by_peeks();
        bool moved = false;
        for (std::uint32_t at = 0; at < emu::memory_size; ++at) {
            if (after[at] == last[at]) continue;
            moved = true;
            // The stretches are asked for after the change, so a resize is judged by the new
            // layout.
            ASSERT_TRUE(live(at)) << c.what << ": byte " << at << " changed outside the live stretches";
        }
        EXPECT_TRUE(moved) << c.what;
        const std::uint32_t v = emu::live_memory_version();
        EXPECT_NE(v, version) << c.what;
        EXPECT_EQ(emu::live_memory_version(), v) << c.what;
        version = v;
        last = after;
    }
}

}  // namespace
