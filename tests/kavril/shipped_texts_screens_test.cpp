// Screens drawn with the shipped text file, K_TEXT.DAT as the build makes it:
// the layouts that hold only through the wording of the texts themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"

namespace {

using namespace keys;

struct shipped_scenario {
    sim::temp_dir drive;
    sim::machine m;
    shipped_scenario() {
        std::filesystem::create_directories(drive.file("KAVRIL"));
        std::filesystem::copy_file(KTEXT_PATH, drive.file("KAVRIL/K_TEXT.DAT"));
        m.drive_c = drive.path;
        m.width = 21;
        m.height = 8;
    }
    sim::outcome run(std::initializer_list<sim::key_item> k) {
        m.keys = sim::keys(k);
        return sim::run(m, kavril_main, {"0", "nosplash"});
    }
};

TEST(shipped_screens, game_over_blanks_the_track_behind_its_rows) {
    shipped_scenario s;
    s.m.random_values = {10923};  // a straight track
    // Assist off, a track 9 wide (edges at 8 and 18), then right into the
    // right edge: the track has run past rows 2 to 5 by then.
    const auto over = s.run({"A", "1", "D", "L", "9", ENTER, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT});
    ASSERT_EQ(over.how, sim::ending::out_of_keys) << over.screen_text();
    EXPECT_EQ(over.row(2), "  GAME OVER") << over.screen_text();
    EXPECT_EQ(over.row(3).find('|'), std::string::npos) << over.screen_text();
    EXPECT_EQ(over.row(5), "  Enter: again") << over.screen_text();
}

TEST(shipped_screens, memory_messages_read_as_sentences) {
    shipped_scenario s;
    // F3: a one-byte line, Enter in the view, the string "ab".
    const auto written = s.run({"6", F3, "1", ENTER, ENTER, "ab", ENTER});
    EXPECT_EQ(written.row(5), "Bytes written: 2") << written.screen_text();

    // F2: the address dialogue keeps a blank between prompt and digits.
    const auto segment = s.run({"6", F2, "x", ENTER, ESC, "1", "2"});
    EXPECT_EQ(segment.row(8), "Segment: 12") << segment.screen_text();
    const auto offset = s.run({"6", F2, "x", ENTER, ESC, "1", "2", ENTER, "3"});
    EXPECT_EQ(offset.row(8), "Offset: 3") << offset.screen_text();
}

}  // namespace
