// Euclidean division and GCD and LCM on the simulated machine: the signs,
// the failures and the steps of Euclid's algorithm.
#include <gtest/gtest.h>

#include "console/flags.h"
#include "console/keys.h"
#include "kavril/euclid.h"
#include "number_tools_scenario.h"

namespace {

using namespace keys;
using number_tools_test::scenario;
using sim::keys;

// Division is floored or raised so that the remainder lands in 0 to |b|-1. For -17 and 5, C++
// truncation would give -3 remainder -2; adding 5 to the remainder gives 3 and moves the quotient
// to -4. With divisor -5 the remainder is 3 again, and the quotient becomes 4.
TEST(euclid_division, the_remainder_is_never_negative_whatever_the_signs) {
    struct sign_case {
        const char* a;
        const char* b;
        const char* line;
    };
    const sign_case cases[] = {
        {"17", "5", "17=5x3+2"},     {"-17", "5", "-17=5x-4+3"}, {"17", "-5", "17=-5x-3+2"},
        {"-17", "-5", "-17=-5x4+3"}, {"0", "-7", "0=-7x0+0"},    {"-10", "5", "-10=5x-2+0"},
    };
    scenario s;
    for (const sign_case& c : cases) {
        // These entries are shorter than a full sign and 19 digits, so each needs its own Enter.
        const auto run = s.run(keys({F3, c.a, ENTER, c.b, ENTER}));
        EXPECT_EQ(run.row(1), "EUCLID DIVISION");
        EXPECT_EQ(run.row(2), std::string("a: ") + c.a);
        EXPECT_EQ(run.row(3), std::string("b: ") + c.b);
        EXPECT_EQ(run.row(4), c.line);
        EXPECT_EQ(run.row(5), "F2:new F6:quit");
    }
    // At 80 by 25 the same keys give a longer heading and spaces around the operators, so both
    // layouts are pinned.
    scenario pc(80, 25);
    const auto wide = pc.run(keys({F3, "-17", ENTER, "5", ENTER}));
    EXPECT_EQ(wide.row(1), "EUCLIDEAN DIVISION   a = b x q + r, with 0 <= r < |b|");
    EXPECT_EQ(wide.row(4), "-17 = 5 x -4 + 3");
}

TEST(euclid_division, failures_show_their_text_before_the_prompt) {
    struct failure_case {
        std::vector<dos::key_code> entries;
        const char* text;
    };
    const failure_case cases[] = {
        {keys({"5", ENTER, "0", ENTER}), "Division by zero"},
        {keys({"5", ENTER, ESC}), "Input cancelled"},
    };
    scenario s;
    for (const failure_case& c : cases) {
        // Every run starts again from the main menu, so k has to hold the whole path to the
        // failure, not just the next key.
        std::vector<dos::key_code> k = keys({F3});
        k.insert(k.end(), c.entries.begin(), c.entries.end());
        const auto run = s.run(k);
        EXPECT_EQ(run.row(4), c.text);
        EXPECT_EQ(run.row(6), "F2:new F6:quit");  // below the failure text's own line end
        k.push_back(F2);
        EXPECT_EQ(s.run(k).row(2), "a:");  // started again: the first prompt
        // F6 replaces F2 instead of following it, because this run replays the entries from the
        // start and must answer the same prompt.
        k.back() = F6;
        EXPECT_EQ(s.run(k).row(1), "Item 1");
    }
}

TEST(euclid_division, entries_take_a_sign_and_19_digits_and_end_when_full) {
    // "a: " with a sign and 19 digits takes 23 columns, which would wrap on the 21-column screen
    // and shift the rows checked below.
    scenario pc(80, 25);
    // A full entry (sign and 19 digits) ends at once; a 20th digit after
    // 19 is refused, so that 19 digits wait for Enter.
    const auto run = pc.run(keys({F3, "-9999999999999999999", "99999999999999999999", ENTER}));
    EXPECT_EQ(run.row(2), "a: -9999999999999999999");
    EXPECT_EQ(run.row(3), "b: 9999999999999999999");
    EXPECT_EQ(run.row(4), "-9999999999999999999 = 9999999999999999999 x -1 + 0");
}

TEST(divide_with_remainder, reports_every_failure_through_error_and_its_status) {
    scenario s;
    s.m.keys = {};
    // The division is called directly after startup, without the menu. The checks inside the
    // lambda reach the test through the exit status: 3 when they hold, 4 otherwise.
    const auto run = sim::run(s.m, [](int argc, char** argv) -> int {
        kavril_start(argc, argv);
        numbers::whole q{7, false};
        division_status status = division_status::done;
        int failures = 0;
        // ERROR is an input as well as a result: already set on entry, it makes the call return 0
        // with status cancelled, even though dividing by 1 would succeed.
        ERROR = 1;  // the last entry was cancelled
        if (divide_with_remainder({5, false}, {1, false}, &q, &status) == 0 && ERROR == 1 &&
            status == division_status::cancelled)
            ++failures;
        ERROR = 0;
        if (divide_with_remainder({5, false}, {0, false}, &q, &status) == 0 && ERROR == 1 &&
            status == division_status::by_zero)
            ++failures;
        // The failed call left ERROR at 1. Without this reset the valid division below would be
        // reported as cancelled, like the first one.
        ERROR = 0;
        // A whole is a magnitude and a sign, so {17, true} is -17. The result -17 = 5 x -4 + 3
        // comes back as remainder 3, with magnitude 4 and the negative flag in q.
        const std::uint64_t r = divide_with_remainder({17, true}, {5, false}, &q, &status);
        const bool signed_ok = r == 3 && q.magnitude == 4 && q.negative && ERROR == 0 && status == division_status::done;
        return failures == 2 && signed_ok ? 3 : 4;
    }, {"0", "nosplash"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("Input cancelled"), std::string::npos);
    EXPECT_NE(run.out.find("Division by zero"), std::string::npos);
}

TEST(gcd_lcm, runs_euclid_step_by_step_with_a_key_between_steps) {
    scenario s;
    const auto first_step = s.run(keys({F4, "12", ENTER, "18", ENTER}));
    EXPECT_EQ(first_step.row(4), "12=18x0+12");
    EXPECT_EQ(first_step.row(5), "Key:next Esc:leave");
    // After the Enter that ends B, each of the three steps takes one key, the last step included,
    // before the results appear.
    const auto done = s.run(keys({F4, "12", ENTER, "18", ENTER, ENTER, ENTER, ENTER}));
    // Eight rows of output and the prompt: the heading has scrolled away.
    EXPECT_EQ(done.screen_text(), "a: 12\nb: 18\n12=18x0+12\n18=12x1+6\n12=6x2+0\nGCD(12,18)=6\nLCM=36\nF2:new F6:quit");
    // A hint below a step on the last row scrolls the screen; once blanked,
    // the next step takes its row, as without the hint.
    const auto bottom = s.run(keys({F4, "21", ENTER, "13", ENTER, ENTER, ENTER, ENTER, ENTER}));
    EXPECT_EQ(bottom.row(7), "3=2x1+1");
    EXPECT_EQ(bottom.row(8), "Key:next Esc:leave");
    // Six steps need six keys after the entries. Twelve lines are written in total, so the last
    // eight remain, with no row left over from a hint.
    const auto long_run = s.run(keys({F4, "21", ENTER, "13", ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER}));
    EXPECT_EQ(long_run.screen_text(),
              "13=8x1+5\n8=5x1+3\n5=3x1+2\n3=2x1+1\n2=1x2+0\nGCD(21,13)=1\nLCM=273\nF2:new F6:quit");

    const auto cancelled = s.run(keys({F4, "12", ENTER, "18", ENTER, ENTER, ESC}));
    EXPECT_EQ(cancelled.row(1), "Item 1");
    EXPECT_EQ(cancelled.out.find("GCD("), std::string::npos);
}

// The GCD is the last nonzero divisor with its sign, the LCM A x B / GCD.
TEST(gcd_lcm, gcd_has_the_last_divisors_sign_and_lcm_that_of_a_b_over_gcd) {
    struct gcd_case {
        const char* a;
        const char* b;
        std::vector<std::string> rows_4_to_7;
    };
    // A zero B is swapped with A first, hence GCD(0,7) for 7 and 0. For -8 and -12 the last
    // divisor is 4, so the LCM is 96 / 4 = 24; for -12 and -4 it is 48 / -4 = -12. With two zeros
    // the swap does not help, and the failure text leaves a blank row 5.
    const gcd_case cases[] = {
        {"7", "0", {"0=7x0+0", "GCD(0,7)=7", "LCM=0", "F2:new F6:quit"}},
        {"-7", "0", {"0=-7x0+0", "GCD(0,-7)=-7", "LCM=0", "F2:new F6:quit"}},
        {"8", "-4", {"8=-4x-2+0", "GCD(8,-4)=-4", "LCM=8", "F2:new F6:quit"}},
        {"-8", "4", {"-8=4x-2+0", "GCD(-8,4)=4", "LCM=-8", "F2:new F6:quit"}},
        {"-12", "-4", {"-12=-4x3+0", "GCD(-12,-4)=-4", "LCM=-12", "F2:new F6:quit"}},
        {"-8", "-12", {"-8=-12x1+4", "-12=4x-3+0", "GCD(-8,-12)=4", "LCM=24"}},
        {"0", "0", {"Division by zero", "", "GCD(0,0)=0", "LCM=0"}},
    };
    scenario s;
    for (const gcd_case& c : cases) {
        // Two keys cover the longest case here, which has two steps. In a one-step case the spare
        // Enter reaches the final prompt, which ignores it and stays on screen.
        const auto run = s.run(keys({F4, c.a, ENTER, c.b, ENTER, ENTER, ENTER}));
        EXPECT_EQ((std::vector<std::string>{run.row(4), run.row(5), run.row(6), run.row(7)}), c.rows_4_to_7)
            << c.a << ", " << c.b;
    }
}

}  // namespace
