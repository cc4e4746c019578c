// The factorization tool's screens on the simulated machine: the three
// stages, the divisor list and its scrolling, 0 and 1, keys during the
// work, the list that does not fit, and the number tools menu.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "number_tools_scenario.h"

namespace {

using namespace keys;
using number_tools_test::scenario;
using sim::keys;

// Declared as a key_code, so it can be appended to a key vector or listed beside F6 in a loop as
// well as passed to keys().
constexpr dos::key_code F = 0x2146;
constexpr dos::key_code D = 0x2044;

// Rows count from 1, and a blank row reads as an empty string, so comparing all eight also catches
// leftovers from an earlier stage. On the 25-row screen this would cover only the top.
std::vector<std::string> rows(const sim::outcome& run) {
    std::vector<std::string> r;
    for (int i = 1; i <= 8; ++i) r.push_back(run.row(i));
    return r;
}

// Each run replays the keys from the main menu, so a later stage is reached by repeating the
// earlier keys and adding one more.
TEST(factorize, twelve_through_its_three_stages) {
    scenario s;
    const auto first = s.run(keys({F1, "12", ENTER}));
    EXPECT_EQ(rows(first), (std::vector<std::string>{"12", "Divisor 2", "2 x", "6", "Not a prime.",
                                                     "F:factors F2:new", "F6:quit", ""}));

    const auto second = s.run(keys({F1, "12", ENTER, F}));
    // Row 6 is compared with itself here because it ends in the free memory figure, which has no
    // fixed value; its parts are checked below. The count follows from 2^2.3: (2+1) x (1+1) = 6
    // divisors, and at 8 bytes each they give the 48 B on that row.
    EXPECT_EQ(rows(second), (std::vector<std::string>{"12", "6 divisors (D)", "2 x", "6", "Not a prime.", second.row(6),
                                                      "", "F2:new F6:quit"}));
    // The list's bytes, and what the allocator has left after the text file's blocks.
    EXPECT_EQ(second.row(6).substr(0, 12), "2^2.3 [48 B/");
    // The text up to the slash is 12 characters long, so substr(12) starts at the free figure and
    // stoul stops at the blank before "B]". A row shorter than three characters would make size()
    // - 3 wrap around and substr throw.
    EXPECT_EQ(second.row(6).substr(second.row(6).size() - 3), " B]");
    EXPECT_GT(std::stoul(second.row(6).substr(12)), 600'000u);

    const auto list = s.run(keys({F1, "12", ENTER, F, D}));
    EXPECT_EQ(rows(list), (std::vector<std::string>{"1", "2", "3", "4", "6", "12", "", ""}));

    // Esc leaves the divisors standing and only brings the key line back on row 8, so row 1 still
    // shows the first divisor. From there F6 and F both return to the main menu, while F2 asks for
    // a new number.
    const auto end = s.run(keys({F1, "12", ENTER, F, D, ESC}));
    EXPECT_EQ(end.row(1), "1");
    EXPECT_EQ(end.row(8), "F2:new F6:quit");
    for (const dos::key_code leave : {F6, F}) {
        const auto back = s.run(keys({F1, "12", ENTER, F, D, ESC, leave}));
        EXPECT_EQ(back.row(1), "Item 1");
    }
    const auto again = s.run(keys({F1, "12", ENTER, F, D, ESC, F2}));
    EXPECT_EQ(again.row(1), "FACTORIZE");
}

// Rows `first` to 7 run together, as a long factor line covers them.
std::string rows_from(const sim::outcome& run, int first) {
    // Joins without a separator, because a long line simply continues in column 1 of the next row.
    // It stops at row 7 since row 8 holds the keys, and blank rows add nothing.
    std::string joined;
    for (int r = first; r <= 7; ++r) joined += run.row(r);
    return joined;
}

TEST(factorize, factor_lines_and_divisor_counts) {
    struct row_case {
        const char* n;
        const char* divisor_row;
        const char* split_rows;  // rows 3 and 4, joined by "|"
        const char* factor_line;
        int line_row;            // where the factor line starts
        const char* count_row;
    };
    // The counts are the product of each exponent plus one: 2^6.3^4.5^2.7^2 with nine single
    // primes gives 7 x 5 x 3 x 3 x 512 = 161280. Fifteen distinct primes give 2^15 = 32768, one
    // more than a signed 16-bit count can hold.
    const row_case cases[] = {
        {"24", "Divisor 2", "2 x|12", "2^3.3", 6, "8 divisors (D)"},
        {"4", "Divisor 2", "2 x|2", "2^2", 6, "3 divisors (D)"},
        {"1001", "Divisor 7", "7 x|143", "7.11.13", 6, "8 divisors (D)"},
        {"9999999942014077477", "Divisor 3162277633", "3162277633 x|3162277669", "3162277633.3162277669", 6,
         "4 divisors (D)"},
        // A 19-digit cofactor has its row to itself; a factor line with its
        // figures longer than two rows starts higher.
        {"9200527969062830400", "Divisor 2", "2 x|4600263984531415200", "2^6.3^4.5^2.7^2.11.13.17.19.23.29.31.37.41", 5,
         "161280 divisors (D)"},
        {"614889782588491410", "Divisor 2", "2 x|307444891294245705", "2.3.5.7.11.13.17.19.23.29.31.37.41.43.47", 5,
         "32768 divisors (D)"},
    };
    scenario s;
    for (const row_case& c : cases) {
        const auto first = s.run(keys({F1, c.n, ENTER}));
        EXPECT_EQ(first.row(1), c.n);
        EXPECT_EQ(first.row(2), c.divisor_row) << c.n;
        // The bar keeps the rows apart, so a cofactor shown on the wrong row fails instead of
        // joining up to the same text.
        EXPECT_EQ(first.row(3) + "|" + first.row(4), c.split_rows) << c.n;
        EXPECT_EQ(first.row(5), "Not a prime.") << c.n;
        const auto second = s.run(keys({F1, c.n, ENTER, F}));
        const std::string line = rows_from(second, c.line_row);
        // Cuts off the memory figures, which vary. If " [" is absent, find returns npos and the
        // whole joined text is compared.
        EXPECT_EQ(line.substr(0, line.find(" [")), c.factor_line) << c.n;
        EXPECT_EQ(second.row(2), c.count_row) << c.n;
        EXPECT_EQ(second.row(8), "F2:new F6:quit") << c.n;
        // Writing past the bottom-right cell would scroll the screen and lose the number on row 1.
        EXPECT_EQ(second.screen.scrolls, 0u) << c.n;
    }
}

TEST(factorize, a_long_factor_line_fits_the_small_screen_with_the_keys_below) {
    struct line_case {
        const char* n;
        const char* count_row;
        const char* line;  // up to the free memory figure
        int first_row;     // at 21 columns
    };
    // At 21 columns the first text takes 57 characters before the free figure and the second 36.
    // With " B]" and a figure of at least four digits they pass 63 and 42 characters, so they need
    // four and three rows; ending on row 7, they start on rows 4 and 5.
    const line_case cases[] = {
        {"9136635413722116300", "93312 divisors (D)", "2^2.3^2.5^2.7^2.11^2.13^2.17.19.23.29.31.37.41 [746496 B/", 4},
        {"1234567890123456789", "96 divisors (D)", "3^2.101.3541.3607.3803.27961 [768 B/", 5},
    };
    for (const auto& [width, height] : {std::pair{21, 8}, std::pair{80, 25}}) {
        scenario s(width, height);
        for (const line_case& c : cases) {
            const auto run = s.run(keys({F1, c.n, ENTER, F}));
            // At 80 columns the whole line fits on row 6, so neither the start row from the table
            // nor the joining is needed.
            const int first_row = width == 21 ? c.first_row : 6;
            EXPECT_EQ(run.row(1), c.n) << width;
            EXPECT_EQ(run.row(2), c.count_row) << width;
            const std::string line = width == 21 ? rows_from(run, first_row) : run.row(6);
            EXPECT_EQ(line.substr(0, std::string(c.line).size()), c.line) << c.n << " at " << width;
            EXPECT_EQ(line.substr(line.size() - 3), " B]") << c.n << " at " << width;
            EXPECT_EQ(run.row(8), "F2:new F6:quit") << c.n << " at " << width;
            EXPECT_EQ(run.screen.scrolls, 0u) << c.n << " at " << width;
            // Nothing of stage 1 ("d x", the cofactor) is left above the factors.
            if (width == 21) {
                for (int row = 3; row < first_row; ++row) EXPECT_EQ(run.row(row), "") << c.n << " row " << row;
            }
        }
    }
}

TEST(factorize, primes_show_the_square_root_test_and_f_leaves) {
    struct prime_case {
        const char* n;
        std::vector<std::string> rows_2_to_5;
    };
    // The rows state n = a x b + c, where a is the square root rounded to nearest and b the root
    // rounded down. For 97 the root is about 9.85, so 10 x 9 + 7; for 2 it is about 1.41, so both
    // are 1 and the remainder is 1.
    const prime_case cases[] = {
        {"97", {"Prime number", "= 10", "x 9", "+ 7"}},
        {"2", {"Prime number", "= 1", "x 1", "+ 1"}},
        {"3", {"Prime number", "= 2", "x 1", "+ 1"}},
        {"9999999999999999961", {"Prime number", "= 3162277660", "x 3162277660", "+ 1064924361"}},
        // Primes just below a square, from 2^53 up: a root taken in double
        // precision is the square's, and the remainder comes out negative.
        {"9007199254740997", {"Prime number", "= 94906266", "x 94906265", "+ 23584507"}},
        {"9007199515875287", {"Prime number", "= 94906267", "x 94906266", "+ 94906265"}},
        {"18014398777917439", {"Prime number", "= 134217729", "x 134217728", "+ 134217727"}},
        {"1000000013999999951", {"Prime number", "= 1000000007", "x 1000000006", "+ 999999909"}},
        {"9999999992610520169", {"Prime number", "= 3162277659", "x 3162277658", "+ 3162277547"}},
    };
    scenario s;
    for (const prime_case& c : cases) {
        const auto run = s.run(keys({F1, c.n, ENTER}));
        EXPECT_EQ(run.row(1), c.n);
        EXPECT_EQ((std::vector<std::string>{run.row(2), run.row(3), run.row(4), run.row(5)}), c.rows_2_to_5) << c.n;
        EXPECT_EQ(run.row(6), "F:factors F2:new");
        // For a prime, F goes straight back to the main menu; for a composite number the same key
        // opens the factor stage.
        const auto leave = s.run(keys({F1, c.n, ENTER, F}));
        EXPECT_EQ(leave.row(1), "Item 1") << c.n;
    }
}

TEST(factorize, zero_one_and_a_cancelled_entry_are_neither_prime_nor_composite) {
    scenario s;
    // A cancelled entry must end on the same screen as a typed 0 or 1, not leave the tool.
    for (const auto& entry : {keys({"0", ENTER}), keys({"1", ENTER}), keys({ESC})}) {
        std::vector<dos::key_code> k = keys({F1});
        k.insert(k.end(), entry.begin(), entry.end());
        const auto run = s.run(k);
        EXPECT_EQ(run.row(2), "Neither prime nor");
        EXPECT_EQ(run.row(3), "composite");
        EXPECT_EQ(run.row(4), "F:factors F2:new");
        k.push_back(F);
        const auto leave = s.run(k);
        // Running out of keys shows that the program is still waiting for input at the main menu
        // and has not ended.
        EXPECT_EQ(leave.how, sim::ending::out_of_keys);
        EXPECT_EQ(leave.row(1), "Item 1");
    }
}

TEST(factorize, short_lists_do_not_scroll_and_longer_ones_follow_the_keys) {
    scenario s;
    // Six divisors: Down and Right keep the first row on top; row 7 is blank.
    const auto six = s.run(keys({F1, "12", ENTER, F, D, DOWN, RIGHT}));
    EXPECT_EQ(six.row(1), "1");
    EXPECT_EQ(six.row(7), "");
    // 720720 has 240 divisors.
    const char* n = "720720";
    // The list shows seven divisors at a time, and Down moves the window by one, so the top goes
    // from 1 to 2 to 3.
    const auto down = s.run(keys({F1, n, ENTER, F, D, DOWN, DOWN}));
    EXPECT_EQ(down.row(1), "3");
    const auto up = s.run(keys({F1, n, ENTER, F, D, DOWN, DOWN, UP}));
    EXPECT_EQ(up.row(1), "2");
    // Right moves by a full window of seven: the top goes from the 1st divisor to the 8th and then
    // the 15th.
    const auto right = s.run(keys({F1, n, ENTER, F, D, RIGHT, RIGHT}));
    EXPECT_EQ(right.row(1), "15");  // the 15th divisor: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
    const auto page_up = s.run(keys({F1, n, ENTER, F, D, RIGHT, RIGHT, LEFT}));
    EXPECT_EQ(page_up.row(1), "8");
    // Down puts 2 on top, and a full page back from there would pass the start, so the window is
    // held at 1.
    const auto top = s.run(keys({F1, n, ENTER, F, D, DOWN, LEFT}));
    EXPECT_EQ(top.row(1), "1");
    // Eight divisors: Right stops at the last full window.
    const auto eight = s.run(keys({F1, "24", ENTER, F, D, RIGHT}));
    EXPECT_EQ(rows(eight), (std::vector<std::string>{"2", "3", "4", "6", "8", "12", "24", ""}));
    // Eight divisors in a seven-row window leave one possible step, so the second Down changes
    // nothing.
    const auto eight_down = s.run(keys({F1, "24", ENTER, F, D, DOWN, DOWN}));
    EXPECT_EQ(eight_down.row(1), "2");
}

TEST(factorize, more_than_32767_divisors_are_counted_and_listed_or_refused) {
    const char* n = "9200527969062830400";
    scenario s;
    const auto counted = s.run(keys({F1, n, ENTER, F}));
    EXPECT_EQ(counted.row(2), "161280 divisors (D)");
    // The factor line and its figures cover rows 5 to 7; the keys are on row 8.
    EXPECT_EQ(rows_from(counted, 5), "2^6.3^4.5^2.7^2.11.13.17.19.23.29.31.37.41 [1.2 MiB/" +
                                         std::to_string(std::stoul(counted.row(7).substr(10))) + " B]");
    EXPECT_EQ(counted.row(8), "F2:new F6:quit");
    const auto refused = s.run(keys({F1, n, ENTER, F, D}));
    EXPECT_EQ(refused.row(8), "Not enough memory");
    // The refusal message waits for a key, and the factor stage is then usable again.
    const auto after_refusal = s.run(keys({F1, n, ENTER, F, D, ENTER}));
    EXPECT_EQ(after_refusal.row(8), "F2:new F6:quit");

    // The limit stays set on this scenario's machine for the runs that follow, so the refusal has
    // to be tested first. 2 MiB leaves room for the 1.2 MiB list.
    s.m.memory_limit = 2 * 1024 * 1024;
    const auto listed = s.run(keys({F1, n, ENTER, F, D}));
    EXPECT_EQ(rows(listed), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", ""}));
    // Right from the last page goes to the last seven divisors.
    std::vector<dos::key_code> k = keys({F1, n, ENTER, F, D});
    // Two Rights take the top from 1 to 8 to 15, as in the shorter list.
    for (int i = 0; i < 2; ++i) k.push_back(RIGHT);
    const auto paged = s.run(k);
    EXPECT_EQ(paged.row(1), "15");
}

// The second argument of run gives the position, counted from 0, of the key that arrives during
// the work. In F1, 1, 0, 0, 1, ENTER, F2 the last is number 6. Adding a key or digit before it
// means changing that number too.
TEST(factorize, keys_during_the_work_are_read_and_a_cancel_key_leaves) {
    scenario s;
    // F2 pressed while 1001 is worked on is read there, so F goes on to the
    // factors instead of the tool starting again.
    const auto read = s.run(keys({F1, "1001", ENTER, F2, F}), {6});
    EXPECT_EQ(read.row(6).substr(0, 8), "7.11.13 ");
    EXPECT_NE(read.out.find("\n3"), std::string::npos) << "the first trial divisor shown";
    const auto in_stage_2 = s.run(keys({F1, "1001", ENTER, F, F2, D}), {7});
    // D opens the list although F2 came before it, so F2 was used up during the factor stage.
    EXPECT_EQ(in_stage_2.row(1), "1");
    EXPECT_EQ(in_stage_2.row(8), "");

    const auto cancelled = s.run(keys({F1, "9999999942014077477", ESC}), {20});  // 19 digits end the entry
    EXPECT_EQ(cancelled.row(1), "Item 1");
    // No keys left over means the cancel key was consumed by the work and not passed on to the
    // menu behind it.
    EXPECT_EQ(cancelled.keys_left, 0u);
    const auto cancelled_2 = s.run(keys({F1, "1001", ENTER, F, CANCEL}), {7});
    EXPECT_EQ(cancelled_2.row(1), "Item 1");
    EXPECT_EQ(cancelled_2.keys_left, 0u);
}

TEST(number_tools, menu_keys_open_the_tools_and_cancel_returns) {
    scenario s;
    const auto menu = s.run(keys({"8"}));
    EXPECT_EQ(menu.row(1), "NUMBER TOOLS");
    EXPECT_EQ(menu.row(6), "Esc back");
    const auto ignored = s.run(keys({"8", "x", DOWN}));
    EXPECT_EQ(ignored.row(1), "NUMBER TOOLS");
    struct tool_case {
        dos::key_code key;
        const char* first_row;
    };
    // The tool keys work both inside the number tools menu and from the main menu, and both routes
    // must open the same screen.
    for (const tool_case c : {tool_case{F1, "FACTORIZE"}, {F2, "BASE CONVERSION"}, {F3, "EUCLID DIVISION"},
                              {F4, "GCD AND LCM"}}) {
        EXPECT_EQ(s.run(keys({"8", c.key})).row(1), c.first_row);
        EXPECT_EQ(s.run(keys({c.key})).row(1), c.first_row);  // straight from the main menu
    }
    // F6 returns to where the tool was opened: here the number tools menu, but the main menu when
    // F1 was pressed there. Esc then leads from this menu to the main one.
    const auto back_to_menu = s.run(keys({"8", F1, "12", ENTER, F6}));
    EXPECT_EQ(back_to_menu.row(1), "NUMBER TOOLS");
    const auto back_to_main = s.run(keys({"8", F1, "12", ENTER, F6, ESC}));
    EXPECT_EQ(back_to_main.row(1), "Item 1");
}

}  // namespace
