// The clock on the simulated machine: the display, the running time, and
// setting the date and the time (the simulated clock only).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/keys.h"
#include "tool_scenario.h"

namespace {

using namespace keys;
using sim::keys;

// The rows checked below depend on the newlines in these texts. Year, month and day, for example,
// take rows 1 to 3, which puts "Nothing set" on row 4.
std::vector<std::pair<int, std::string>> clock_texts() {
    return {{12, "CLOCK"},
            {14, "\nDate %04d-%02d-%02d"},
            {15, ""},
            {16, "F1:date F2:time\nOther key: back"},
            {18, "Time %02d:%02d:%02d.%02d"},
            {19, "Year: "},
            {20, "\nMonth: "},
            {21, "\nDay: "},
            {22, "\nNothing set"},
            {23, "Hour: "},
            {24, "\nMinute: "},
            {25, "\nSecond: "},
            {26, "\nKey: set"}};
}

bool date_is(const dos::date& d, int year, int month, int day) {
    return d.year == year && d.month == month && d.day == day;
}

TEST(date_time, shows_the_date_and_the_time) {
    tool_test::scenario s(clock_texts());
    const auto run = s.run(keys({"3"}));
    EXPECT_EQ(run.row(1), "CLOCK");
    EXPECT_EQ(run.row(3), "Date 2026-12-22");
    EXPECT_EQ(run.row(5), "Time 14:30:00.00");
    EXPECT_EQ(run.row(7), "F1:date F2:time");
    EXPECT_EQ(run.row(8), "Other key: back");

    const auto back = s.run(keys({"3", ESC}));
    EXPECT_EQ(back.row(1), "Item 1");
}

TEST(date_time, the_time_runs_to_the_hundredth_and_is_drawn_only_when_it_changes) {
    tool_test::scenario s(clock_texts());
    // The pair is a key's index, counted from 0, and the milliseconds that pass before it: "3" is
    // key 0 and F1 is key 1.
    s.m.idle_before = {{1, 2000}};  // two seconds on the clock before F1
    const auto run = s.run(keys({"3", F1}));
    std::set<std::string> drawn;
    std::size_t draws = 0;
    // The whole output is scanned, not the final screen, since each drawing replaces the one
    // before. A drawn time such as "Time 14:30:00.00" is 16 characters long, and the search
    // resumes after the 5 of "Time ".
    for (std::size_t at = 0; (at = run.out.find("Time ", at)) != std::string::npos; at += 5) {
        ++draws;
        drawn.insert(run.out.substr(at, 16));
    }
    EXPECT_EQ(drawn.size(), draws);  // never the same time twice
    // Two seconds hold 200 hundredths, from 00.00 to 01.99. The lower bound allows a few to be
    // missed, the upper one a single extra drawing.
    EXPECT_GE(draws, 190u);          // every hundredth, or nearly
    EXPECT_LE(draws, 201u);
    // The fields have fixed widths with leading zeros, so the set's text order is also time order
    // and its last element is the latest time.
    EXPECT_EQ(*drawn.rbegin(), "Time 14:30:01.99");
    EXPECT_EQ(*drawn.begin(), "Time 14:30:00.00");
}

TEST(date_time, f1_sets_the_date_after_all_three_inputs) {
    tool_test::scenario s(clock_texts());
    // Four digits and two digits complete their inputs; a 3 after a 1 would
    // make 13 months and is refused.
    const auto run = s.run(keys({"3", F1, "2027", "1", "3", ENTER, "15"}));
    EXPECT_TRUE(date_is(run.date, 2027, 1, 15));
    EXPECT_EQ(run.row(3), "Date 2027-01-15");  // the display again

    // 2028 is a leap year, so February 29 has to be accepted. The two-digit entries need no Enter.
    const auto leap = s.run(keys({"3", F1, "2028", "02", "29"}));
    EXPECT_TRUE(date_is(leap.date, 2028, 2, 29));
}

TEST(date_time, an_impossible_date_is_refused_silently) {
    tool_test::scenario s(clock_texts());
    // Both days pass the day input, which doesn't know the month. Only the complete date shows
    // that February 2027 ends on the 28th.
    for (const char* day : {"30", "31"}) {
        const auto run = s.run(keys({"3", F1, "2027", "02", day}));
        // 2026-12-22 is the date the simulated clock starts with, so finding it again means that
        // nothing was set.
        EXPECT_TRUE(date_is(run.date, 2026, 12, 22));
        EXPECT_EQ(run.row(3), "Date 2026-12-22");
    }
    // A real calendar day, but DOS dates begin with 1980.
    const auto old = s.run(keys({"3", F1, "1979", "12", "31"}));
    EXPECT_TRUE(date_is(old.date, 2026, 12, 22));
}

TEST(date_time, a_cancelled_input_voids_the_setting_after_all_three_are_asked) {
    tool_test::scenario s(clock_texts());
    // One list each for cancelling the year, the month and the day, the last with a digit already
    // typed.
    const std::vector<std::vector<dos::key_code>> date_inputs = {
        keys({ESC, "03", "15"}), keys({"2027", CANCEL, "15"}), keys({"2027", "03", "1", ESC})};
    for (const auto& inputs : date_inputs) {
        std::vector<dos::key_code> k = keys({"3", F1});
        k.insert(k.end(), inputs.begin(), inputs.end());
        const auto asked = s.run(k);
        EXPECT_EQ(asked.row(3).substr(0, 5), "Day: ");  // asked, whatever came before
        EXPECT_EQ(asked.row(4), "Nothing set");
        EXPECT_TRUE(date_is(asked.date, 2026, 12, 22));

        k.push_back(ENTER);  // the key after text 22: back to the display
        const auto back = s.run(k);
        EXPECT_EQ(back.row(1), "CLOCK");
        EXPECT_TRUE(date_is(back.date, 2026, 12, 22));
    }

    // Here the minute is cancelled. The second is still asked and takes "07", and Enter then
    // answers the message, so the hour 9 that was entered is dropped as well.
    const auto time_cancelled = s.run(keys({"3", F2, "09", ESC, "07", ENTER}));
    EXPECT_EQ(time_cancelled.row(1), "CLOCK");
    EXPECT_EQ(time_cancelled.time.hour, 14);
    EXPECT_EQ(time_cancelled.time.minute, 30);
}

TEST(date_time, f2_sets_the_time_at_the_key_after_the_inputs_with_hundredths_zero) {
    tool_test::scenario s(clock_texts());
    s.m.idle_before = {{6, 3000}, {8, 5000}};  // a pause before the second, and before the final key
    const auto waiting = s.run(keys({"3", F2, "09", "05", "07"}));
    EXPECT_EQ(waiting.row(4), "Key: set");
    EXPECT_EQ(waiting.time.hour, 14);  // nothing set yet

    const auto run = s.run(keys({"3", F2, "09", "05", "07", ENTER}));
    EXPECT_EQ(run.time.hour, 9);
    EXPECT_EQ(run.time.minute, 5);
    EXPECT_EQ(run.time.second, 7);
    EXPECT_EQ(run.time.hundredths, 0);
    EXPECT_EQ(run.row(5), "Time 09:05:07.00");

    // A digit that would pass 23 hours or 59 minutes or seconds is refused.
    const auto last = s.run(keys({"3", F2, "2", "4", "3", "6", "0", ENTER, "6", "0", ENTER, ENTER}));
    EXPECT_EQ(last.row(5), "Time 23:06:06.00");
}

}  // namespace
