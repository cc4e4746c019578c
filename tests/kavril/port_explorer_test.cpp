// The port explorer on the simulated machine's emulated PC.
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "kavril/tools.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace {

using namespace keys;
using sim::keys;

// The status the program returns once port_explorer itself returns; a run whose keys run out first
// ends as out_of_keys instead, so the two endings can be told apart.
constexpr int left_the_tool = 7;

struct scenario : test_support::kavril_drive {
    scenario()
        : kavril_drive(test_support::prepared_text_file(test_support::texts_with(
              251, {{41, "%04X:%02X    %04X:%02X\n"},
                    {42, "F2:go to F3:write"},
                    {43, "Port (hex): "},
                    {44, "Value (hex): "},
                    {45, "%02X written to %04X"}}))) {}
    // Starts the program and goes straight into the tool, past the main menu. When the listed keys
    // are used up the run ends there, and the tests read the screen as it stood.
    sim::outcome run(std::vector<dos::key_code> k) {
        m.keys = std::move(k);
        return sim::run(m, [](int argc, char** argv) {
            kavril_start(argc, argv);
            port_explorer(0);
            return left_the_tool;
        }, {"0", "nosplash"});
    }
};

// The second column goes on where the first ends, seven ports later, and port numbers are taken
// modulo 10000h.
TEST(port_explorer, shows_fourteen_ports_in_two_columns_and_wraps_every_move) {
    scenario s;
    const auto start = s.run({});
    EXPECT_EQ(start.row(1), "0000:FF    0007:FF");
    EXPECT_EQ(start.row(7), "0006:FF    000D:FF");
    EXPECT_EQ(start.row(8), "F2:go to F3:write");

    struct move {
        std::vector<dos::key_code> keys;
        std::string row1, row2;
    };
    // UP and DOWN move by one port, LEFT and RIGHT by a page of 14: from FFF8, RIGHT gives 10006h,
    // shown as 0006. Four typed digits complete a port by themselves, while a shorter one needs
    // ENTER.
    const move moves[] = {
        {keys({UP}), "FFFF:FF    0006:FF", "0000:FF    0007:FF"},
        {keys({DOWN, DOWN, UP}), "0001:FF    0008:FF", "0002:FF    0009:FF"},
        {keys({LEFT}), "FFF2:FF    FFF9:FF", "FFF3:FF    FFFA:FF"},
        {keys({F2, "FFF8", RIGHT}), "0006:FF    000D:FF", "0007:FF    000E:FF"},
        {keys({F2, "1F", ENTER}), "001F:FF    0026:FF", "0020:00    0027:FF"},
        {keys({F2, "3D", ESC}), "0000:FF    0007:FF", "0001:FF    0008:FF"},  // a cancelled port is 0
    };
    for (const move& m : moves) {
        const auto run = s.run(m.keys);
        EXPECT_EQ(run.how, sim::ending::out_of_keys);
        EXPECT_EQ(run.row(1), m.row1);
        EXPECT_EQ(run.row(2), m.row2);
    }
}

TEST(port_explorer, f3_writes_the_port_and_shows_it_from_there) {
    scenario s;
    const auto asked = s.run(keys({F3, "0021"}));
    EXPECT_EQ(asked.row(8), "Value (hex):");
    // The value is complete at its second digit, so the write is reported without ENTER; the next
    // key brings the list back, starting at the written port.
    const auto written = s.run(keys({F3, "0021", "3C"}));
    EXPECT_EQ(written.row(8), "3C written to 0021");
    const auto shown = s.run(keys({F3, "0021", "3C", ENTER}));
    EXPECT_EQ(shown.row(1), "0021:3C    0028:FF");  // the interrupt mask keeps the byte
    EXPECT_EQ(shown.row(8), "F2:go to F3:write");

    // The clock chip: select the hours register, and port 71h shows 14 h.
    const auto clock = s.run(keys({F3, "0070", "04", ENTER}));
    EXPECT_EQ(clock.row(1), "0070:04    0077:FF");
    EXPECT_EQ(clock.row(2), "0071:14    0078:FF");
}

TEST(port_explorer, a_cancelled_f3_input_writes_nothing) {
    scenario s;
    const auto value_cancelled = s.run(keys({F3, "0021", ESC}));
    EXPECT_EQ(value_cancelled.row(1), "0021:B8    0028:FF");  // at the typed port, unchanged
    // With the port input cancelled, the tool has to stay open and leave port 21h at B8, which the
    // later F2 to port 20h brings into view on row 2.
    const auto port_cancelled = s.run(keys({F3, "00", ESC, "3C", F2, "20", ENTER}));
    EXPECT_EQ(port_cancelled.row(2), "0021:B8    0028:FF");
    EXPECT_EQ(port_cancelled.row(1), "0020:00    0027:FF");
}

// DOWN comes first so that each key is tried after a move, not just on the opening screen.
TEST(port_explorer, any_other_key_leaves) {
    scenario s;
    for (const dos::key_code k : {ENTER, ESC, CANCEL, F1, dos::key_code{0x1E61}}) {
        const auto run = s.run(keys({DOWN, k}));
        EXPECT_EQ(run.how, sim::ending::exited);
        EXPECT_EQ(run.status, left_the_tool) << k;
    }
}

}  // namespace
