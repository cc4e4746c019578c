// Random key storms into kavril: whatever is pressed, it ends the way a
// program may (an exit, or waiting for more keys), never with a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "prepared_text_file.h"

namespace {

// Keys a user or a terminal could produce, the menu's own among them, with
// Esc left out so that a storm goes on long enough to matter.
std::vector<dos::key_code> storm(std::mt19937& random, std::size_t length) {
    static const dos::key_code menu_keys[] = {keys::UP, keys::DOWN, keys::ENTER, keys::EXE, keys::F1, keys::F6,
                                              0x0A39, 0x0231, 0x1E41, 0x3042, 0x2E43, keys::ALPHA, keys::SHIFT};
    std::vector<dos::key_code> k;
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> any(1, 0xFFFF);
    std::uniform_int_distribution<std::size_t> from_menu(0, std::size(menu_keys) - 1);
    while (k.size() < length) {
        const auto code = pick(random) == 0 ? static_cast<dos::key_code>(any(random)) : menu_keys[from_menu(random)];
        if (!keys::is_cancel(code)) k.push_back(code);
    }
    return k;
}

TEST(kavril_random_keys, never_crash_on_the_shipped_texts_or_on_garbage) {
    sim::temp_dir drive;
    std::mt19937 random(20261222);
    std::string garbage(3000, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    const std::string files[] = {test_support::prepared_text_file(test_support::texts_with(
                                     251, {{0, "%s%n%d"}, {4, "1\xFF" "2\xFF"}, {30, "%Lf %s %99999d"}})),
                                 garbage};
    for (const std::string& file : files) {
        drive.write("KAVRIL/K_TEXT.DAT", file);
        for (int width : {21, 80}) {
            for (int round = 0; round < 20; ++round) {
                sim::machine m;
                m.drive_c = drive.path;
                m.width = width;
                m.height = width == 21 ? 8 : 25;
                m.keys = storm(random, 60);
                const auto run = sim::run(m, kavril_main);
                ASSERT_NE(run.how, sim::ending::crashed) << "width " << width << ", round " << round;
                if (run.how == sim::ending::exited) {
                    // Status 1 only when key 4 or B found no explorer to hand over to.
                    const bool asked_for_explorer = std::count(m.keys.begin(), m.keys.end(), 0x0534) +
                                                        std::count(m.keys.begin(), m.keys.end(), 0x3042) > 0;
                    EXPECT_TRUE(run.status == 0 || (run.status == 1 && asked_for_explorer)) << run.status;
                }
            }
        }
    }
}

}  // namespace
