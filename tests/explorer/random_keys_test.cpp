// Random key storms into explorer's list and its prompts, and into the
// search and the viewer: whatever is pressed, it ends the way a program
// may, never with a crash.
#include <gtest/gtest.h>

#include <random>

#include "console/keys.h"
#include "explorer_fixture.h"

namespace {

using namespace keys;
using explorer_test::explorer_machine;
using explorer_test::kavril_path;

// Keys of the state, and now and then any code at all, but none of those
// that leave it for good (`leaves`), so that a storm goes on long enough.
std::vector<dos::key_code> storm(std::mt19937& random, std::vector<dos::key_code> start,
                                 const std::vector<dos::key_code>& state_keys, bool (*leaves)(dos::key_code)) {
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    std::uniform_int_distribution<std::size_t> from_state(0, state_keys.size() - 1);
    while (start.size() < 120) {
        const auto code = pick(random) == 0 ? static_cast<dos::key_code>(any(random)) : state_keys[from_state(random)];
        if (!leaves(code)) start.push_back(code);
    }
    return start;
}

bool leaves_the_list(dos::key_code k) {
    const int letter = k & 0xFF;
    return is_cancel(k) || k == F5 || (letter >= 'A' && letter <= 'H');
}

bool leaves_the_viewer(dos::key_code k) { return is_cancel(k); }

TEST(explorer_random_keys, never_crash) {
    std::mt19937 random(20261222);
    const std::vector<dos::key_code> list_keys = {UP, DOWN, ENTER, F1, F2, F6, 0x0231, 0x0B30, 0x2044, 0x092A,
                                                  0x2B5C, 0x273A, 0x342E, ALPHA, SHIFT, VARS, OPTN, CTRL, BACKSPACE};
    const std::vector<dos::key_code> viewer_keys = {UP, DOWN, LEFT, RIGHT, F2, ENTER, BACKSPACE,
                                                    0x0231, 0x0332, 0x0B30, 0x0A39};
    for (int width : {21, 80}) {
        explorer_machine x(width, width == 21 ? 8 : 25);
        for (int i = 0; i < 12; ++i) x.drive('D').write("P" + std::to_string(i) + ".EXE", std::string(i * 40, 'x'));
        x.drive('D').write("SUB/INNER.EXE", "");
        x.drive('D').write("BYTES.BIN", std::string("\x0D\x0A\xF6\xF7\xFF\x00\x1B", 7));
        for (int round = 0; round < 20; ++round) {
            const auto in_list = storm(random, {}, list_keys, leaves_the_list);
            const auto listed = x.run(in_list, {kavril_path, "DD"});
            ASSERT_NE(listed.how, sim::ending::crashed) << "list, width " << width << ", round " << round;
            EXPECT_EQ(listed.how, sim::ending::out_of_keys);

            const auto in_viewer =
                storm(random, sim::keys({F3, round % 2 == 0 ? "d:\\bytes.bin" : "d:\\*.*", ENTER, F2}), viewer_keys,
                      leaves_the_viewer);
            const auto viewed = x.run(in_viewer, {kavril_path, "DD", "1"});
            ASSERT_NE(viewed.how, sim::ending::crashed) << "viewer, width " << width << ", round " << round;
            EXPECT_EQ(viewed.how, sim::ending::out_of_keys);
            EXPECT_NE(viewed.out.find("F2: go"), std::string::npos) << "the storm reached the viewer";
        }
    }
}

}  // namespace
