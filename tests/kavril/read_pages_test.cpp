// The text pages reader on the simulated machine: main-menu key C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace {

using namespace keys;
using test_support::prepared_text_file;

// The first line is unique to each page, which lets a test tell pages apart and count how often
// one was drawn.
std::string page_text(int n) { return "Page " + std::to_string(n) + "\nsecond line"; }

// Indexes are the program's text numbers, 0 to 250. The tests see entry 4 as the main menu and
// entry 13 as the menu of ranges; entries not set here stay empty.
std::vector<std::string> page_texts() {
    std::vector<std::string> texts(251);
    for (int i = 1; i <= 12; ++i) texts[4] += "Item " + std::to_string(i) + "\xFF";
    // Each row ends in \xFF. A hex escape takes in every hex digit after it, so it ends here only
    // because R is none; a label starting with a digit or A to F would need a split literal.
    texts[13] = "R1\xFFR2\xFFR3\xFFR4\xFF";
    for (int n = 203; n <= 250; ++n) texts[static_cast<std::size_t>(n)] = page_text(n);
    texts[246] = "Page 246\n100%% sure";  // a format: "%%" is one percent sign
    return texts;
}

struct pages_scenario : test_support::kavril_drive {
    pages_scenario() : kavril_drive(prepared_text_file(page_texts())) {}
    sim::outcome run(std::initializer_list<sim::key_item> k, int downs = 0, int ups = 0) {
        m.keys = sim::keys({"C"});
        const std::vector<dos::key_code> more = sim::keys(k);
        m.keys.insert(m.keys.end(), more.begin(), more.end());
        // Presses go in after the listed keys, downs before ups. The counts must not be negative,
        // as the cast would make them huge.
        m.keys.insert(m.keys.end(), static_cast<std::size_t>(downs), DOWN);
        m.keys.insert(m.keys.end(), static_cast<std::size_t>(ups), UP);
        return sim::run(m, kavril_main, {"0", "n"});
    }
};

// How often the page's first line was written.
std::size_t draws(const sim::outcome& run, int n) {
    // The newline belongs to the match: without it a shorter number would also match the start of
    // a longer one. The search covers everything written during the run, not just the final
    // screen.
    const std::string line = "Page " + std::to_string(n) + "\n";
    std::size_t count = 0;
    for (std::size_t at = run.out.find(line); at != std::string::npos; at = run.out.find(line, at + 1)) ++count;
    return count;
}

TEST(read_pages, each_range_opens_on_its_first_page_and_stops_at_its_ends) {
    const struct {
        const char* key;
        int first, last;
    } ranges[] = {{"1", 203, 216}, {"2", 217, 231}, {"3", 232, 245}, {"4", 246, 250}};
    for (const auto& r : ranges) {
        pages_scenario s;
        const auto opened = s.run({r.key});
        EXPECT_EQ(opened.row(1), "Page " + std::to_string(r.first));
        EXPECT_EQ(opened.row(3), "");

        const auto up = s.run({r.key, UP, UP});
        EXPECT_EQ(up.row(1), "Page " + std::to_string(r.first));
        EXPECT_EQ(draws(up, r.first), 1u) << "no redraw at the first page";

        const auto one_down = s.run({r.key, DOWN});
        EXPECT_EQ(one_down.row(1), "Page " + std::to_string(r.first + 1));
        EXPECT_EQ(one_down.row(2), "second line");

        // Three presses more than needed: for 246 to 250 that is 7, of which 4 reach the last page
        // and 3 must do nothing.
        const int past_the_end = r.last - r.first + 3;
        const auto last = s.run({r.key}, past_the_end);
        EXPECT_EQ(last.row(1), "Page " + std::to_string(r.last));
        EXPECT_EQ(draws(last, r.last), 1u) << "no redraw at the last page";
        // A single UP must leave the last page at once, so the surplus presses may not have been
        // counted.
        EXPECT_EQ(s.run({r.key}, past_the_end, 1).row(1), "Page " + std::to_string(r.last - 1));
    }
}

TEST(read_pages, other_keys_do_nothing_and_a_page_is_a_format) {
    pages_scenario s;
    const auto run = s.run({"4", "x", LEFT, RIGHT, ENTER, F1});
    EXPECT_EQ(run.row(1), "Page 246");
    EXPECT_EQ(run.row(2), "100% sure");
    // No keys left proves that the reader took each of them and ignored it, rather than stopping
    // early.
    EXPECT_EQ(run.keys_left, 0u);
    EXPECT_EQ(draws(run, 246), 1u);
}

TEST(read_pages, cancel_goes_back_to_the_ranges_and_a_range_reopens_at_its_start) {
    pages_scenario s;
    for (dos::key_code cancel : {ESC, CANCEL}) {
        const auto back = s.run({"2", DOWN, DOWN, cancel});
        EXPECT_EQ(back.row(1), "R1");
        EXPECT_EQ(back.row(4), "R4");
        // Page 219 was showing at the cancel, yet the range has to start again at 217.
        const auto again = s.run({"2", DOWN, DOWN, cancel, "2"});
        EXPECT_EQ(again.row(1), "Page 217");
    }
    // Any key but 1 to 4 at the ranges leaves for the main menu.
    for (const sim::key_item& other : {sim::key_item(ESC), sim::key_item("5"), sim::key_item(ENTER)}) {
        const auto left = s.run({"1", ESC, other});
        EXPECT_EQ(left.row(1), "Item 1");
    }
}

}  // namespace
