// The key inspector on the simulated machine: character, code and name of
// each key, repeats ignored, the double cancel that leaves.
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "tool_scenario.h"

namespace {

using namespace keys;
using sim::keys;

std::vector<std::pair<int, std::string>> inspector_texts() {
    std::vector<std::pair<int, std::string>> t = {
        {5, "KEYS"},
        {7, "Char %-11s"},
        {8, "Code %-8s"},
        {9, "Esc again: leave\nOther key: go on"},
        {11, "Name %-11s"},
        {90, "OTHER KEY"},
        {64, "ALPHA"},
        {51, "F1"},
        {68, "A"},
        {62, "UP"},
        {67, "CANCEL"},
        {80, "A NAME TOO LONG"},  // cut to the 9 characters of the name buffer
        {86, "100%%"},            // a format: the percent sign is written twice
    };
    return t;
}

struct shown {
    dos::key_code key;
    const char* character;  // row 2, as bytes
    const char* code;       // row 3
    const char* name;       // row 4
};

TEST(key_inspector, shows_character_code_and_name_of_each_key) {
    const shown cases[] = {
        {0x1E41, "Char 'A' (65)", "Code (7745)", "Name [A]"},
        {0x1E61, "Char 'a' (97)", "Code (7777)", "Name [OTHER KEY]"},  // lower case is another code
        {0x3800, "Char '8' (56)", "Code (14336)", "Name [ALPHA]"},     // the table before the digit rule
        {0x0B30, "Char '0' (48)", "Code (2864)", "Name [0]"},
        {0x4F31, "Char '1' (49)", "Code (20273)", "Name [1]"},  // a keypad digit
        {0x3B00, "Char ';' (59)", "Code (15104)", "Name [F1]"},  // no character: the scan code
        {0x4800, "Char 'H' (72)", "Code (18432)", "Name [UP]"},
        {0x0100, "Char '\x01' (1)", "Code (256)", "Name [CANCEL]"},
        {0x5300, "Char 'S' (83)", "Code (21248)", "Name [A NAME TO]"},
        {0x342E, "Char '.' (46)", "Code (13358)", "Name [100%]"},
        {0x2C5A, "Char 'Z' (90)", "Code (11354)", "Name [OTHER KEY]"},
        // 0x8000 and above: negative, the character value the code / 256.
        {0x8500, "Char '\x85' (-123)", "Code (-31488)", "Name [OTHER KEY]"},
        {0xE02F, "Char '/' (-209)", "Code (-8145)", "Name [OTHER KEY]"},
        // Characters the console would act on are shown by their value only.
        {0x1C0D, "Char (13)", "Code (7181)", "Name [OTHER KEY]"},
        {0x0F09, "Char (9)", "Code (3849)", "Name [OTHER KEY]"},
        {0x0E08, "Char (8)", "Code (3592)", "Name [OTHER KEY]"},
        {0x1C0A, "Char (10)", "Code (7178)", "Name [OTHER KEY]"},
        {0xE00D, "Char (-243)", "Code (-8179)", "Name [OTHER KEY]"},
    };
    tool_test::scenario s(inspector_texts());
    for (const shown& c : cases) {
        // After a longer value first, so that a tail left behind would show.
        const auto run = s.run(keys({"1", 0x8500, c.key}));
        EXPECT_EQ(run.how, sim::ending::out_of_keys);
        EXPECT_EQ(run.row(1), "KEYS");
        EXPECT_EQ(run.row(2), c.character) << std::hex << c.key;
        EXPECT_EQ(run.row(3), c.code) << std::hex << c.key;
        EXPECT_EQ(run.row(4), c.name) << std::hex << c.key;
        EXPECT_EQ(run.screen.bells, 0u);
        EXPECT_EQ(run.screen.scrolls, 0u);
    }
}

TEST(key_inspector, a_repeated_key_is_shown_once) {
    tool_test::scenario s(inspector_texts());
    const auto run = s.run(keys({"1", "A", "A", "A", "B", "A"}));
    std::size_t shown_a = 0;
    for (std::size_t at = 0; (at = run.out.find("'A' (65)", at)) != std::string::npos; ++at) ++shown_a;
    EXPECT_EQ(shown_a, 2u);
    EXPECT_EQ(run.row(2), "Char 'A' (65)");
}

TEST(key_inspector, leaves_on_a_second_cancel_key_only) {
    tool_test::scenario s(inspector_texts());

    const auto prompt = s.run(keys({"1", ESC}));
    EXPECT_EQ(prompt.row(2), "Char '\x1b' (27)");
    EXPECT_EQ(prompt.row(7), "Esc again: leave");
    EXPECT_EQ(prompt.row(8), "Other key: go on");

    for (dos::key_code second : {ESC, CANCEL}) {
        const auto left = s.run(keys({"1", ESC, second}));
        EXPECT_EQ(left.row(1), "Item 1") << second;  // back in the menu
        EXPECT_EQ(left.row(4), "Item 4");
    }

    // Another key goes on: the prompt is cleared and that key is not shown.
    const auto go_on = s.run(keys({"1", ESC, "x"}));
    EXPECT_EQ(go_on.row(2), "Char '\x1b' (27)");
    EXPECT_EQ(go_on.row(7), "");
    EXPECT_EQ(go_on.row(8), "");

    // Esc right after repeats the last key shown and is ignored; the
    // calculator's cancel key is new, is shown and prompts again.
    const auto ignored = s.run(keys({"1", ESC, "x", ESC}));
    EXPECT_EQ(ignored.row(7), "");
    const auto again = s.run(keys({"1", ESC, "x", ESC, CANCEL}));
    EXPECT_EQ(again.row(4), "Name [CANCEL]");
    EXPECT_EQ(again.row(7), "Esc again: leave");
    const auto out = s.run(keys({"1", ESC, "x", ESC, CANCEL, ESC}));
    EXPECT_EQ(out.row(1), "Item 1");
}

}  // namespace
