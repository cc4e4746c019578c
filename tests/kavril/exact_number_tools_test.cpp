// Base conversion, Euclidean division and GCD and LCM with the shipped
// texts on the simulated machine, held against the compiler's 128-bit
// integers: every line the tools print, for the numbers where double
// precision printed false lines, for the edges of the 19-digit entry, and
// for seeded random entries of every size and sign.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "int128_text.h"

namespace {

using namespace keys;
// The largest unsigned 64-bit value, 18446744073709551615. Above it gcd_transcript expects a
// message in place of the LCM's digits.
constexpr std::uint64_t max64 = ~std::uint64_t{0};

// Accumulates in 128 bits because 19 nines are already past the signed 64-bit range. The sign is
// skipped in the loop and applied at the end, so "-0" and an empty string both give 0.
i128 parse(const std::string& s) {
    i128 v = 0;
    for (const char c : s)
        if (c != '-') v = v * 10 + (c - '0');
    return !s.empty() && s[0] == '-' ? -v : v;
}

// kavril with the shipped K_TEXT.DAT, started into its main menu.
struct shipped_tools {
    // Must stay declared before the machine: members are destroyed in reverse order, so the
    // directory that m.drive_c names outlives the machine.
    sim::temp_dir drive;
    sim::machine m;
    explicit shipped_tools(int width, int height) {
        std::filesystem::create_directories(drive.file("KAVRIL"));
        std::filesystem::copy_file(KTEXT_PATH, drive.file("KAVRIL/K_TEXT.DAT"));
        m.drive_c = drive.path;
        m.width = width;
        m.height = height;
    }
    // Replaces only the keys. The drive and the screen size carry over, so one object can serve
    // many runs in a test.
    sim::outcome run(std::vector<dos::key_code> k) {
        m.keys = std::move(k);
        return sim::run(m, kavril_main, {"0", "nosplash"});
    }
};

// The keys that type `text` into an entry of `length` characters: Enter
// only when the line is not full (a full line ends the entry at once).
void type_entry(std::vector<dos::key_code>& k, const std::string& text, std::size_t length) {
    for (const auto code : sim::keys({text.c_str()})) k.push_back(code);
    // In a 20-character entry "-9999999999999999999" gets no Enter, while the same digits without
    // the sign do. A surplus Enter would be read by whatever comes next.
    if (text.size() < length) k.push_back(ENTER);
}

// a = b x q + r with 0 <= r < |b|, as the PC's division line.
std::string division_line(i128 a, i128 b) {
    // C++ division rounds toward zero, so a nonzero r has the sign of a. For -9999999999999999999
    // / 9999999999999999998 that gives q = -1 and r = -1; adding |b| makes r 9999999999999999997,
    // and q = (a - r) / b becomes -2. Here a - r is -19999999999999999996, which needs more than
    // 64 bits. The caller must not pass b = 0.
    i128 q = a / b, r = a % b;
    if (r < 0) {
        r += b < 0 ? -b : b;
        q = (a - r) / b;
    }
    return decimal(a) + " = " + decimal(b) + " x " + decimal(q) + " + " + decimal(r);
}

// What GCD and LCM prints for A and B: every step, then the result lines.
std::vector<std::string> gcd_transcript(i128 a, i128 b) {
    if (b == 0) {
        b = a;
        a = 0;
    }
    const i128 first = a, second = b;
    std::vector<std::string> lines;
    if (b == 0) {
        lines = {"Division by zero", "GCD(0,0)=0", "LCM=0"};
        return lines;
    }
    i128 r = 0, g = 0;
    do {
        lines.push_back(division_line(a, b));
        r = a % b;
        if (r < 0) r += b < 0 ? -b : b;
        if (r == 0) g = b;
        a = b;
        b = r;
    } while (r != 0);
    lines.push_back("GCD(" + decimal(first) + "," + decimal(second) + ")=" + decimal(g));
    // A x B / g, whose magnitude may pass 128 bits' signed range: its
    // magnitude and sign apart.
    const auto magnitude = [](i128 v) { return static_cast<u128>(v < 0 ? -v : v); };
    const u128 lcm = magnitude(first / g) * magnitude(second);
    const bool negative = lcm != 0 && ((first < 0) != (second < 0)) != (g < 0);
    lines.push_back(lcm > max64 ? "|LCM| above 2^64-1"
                                : "LCM=" + std::string(negative ? "-" : "") + decimal(static_cast<i128>(lcm)));
    return lines;
}

// The lines of the PC's output that the Euclid tools print as results.
std::vector<std::string> result_lines(const std::string& out) {
    static const std::regex line(
        R"(-?[0-9]+ = -?[0-9]+ x -?[0-9]+ \+ -?[0-9]+|GCD\(-?[0-9]+,-?[0-9]+\)=-?[0-9]+|LCM=-?[0-9]+|\|LCM\| above 2\^64-1|Check failed: the|Division by zero)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

std::vector<std::string> gcd_run(shipped_tools& pc, const std::string& a, const std::string& b) {
    std::vector<dos::key_code> k = {F4};
    type_entry(k, a, 20);
    type_entry(k, b, 20);
    // Euclid's algorithm needs at most five divisions per decimal digit of the smaller number, 95
    // for 19 digits, and one more when A is the smaller. A hundred Enters therefore outnumber the
    // steps to page through before F6.
    for (int step = 0; step < 100; ++step) k.push_back(ENTER);
    k.push_back(F6);
    return result_lines(pc.run(k).out);
}

std::string division_run(shipped_tools& pc, const std::string& a, const std::string& b) {
    std::vector<dos::key_code> k = {F3};
    type_entry(k, a, 20);
    type_entry(k, b, 20);
    k.push_back(F6);
    const std::vector<std::string> lines = result_lines(pc.run(k).out);
    // The text with the count cannot equal a division line, so missing or extra result lines fail
    // the comparison and show how many there were.
    return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " result lines)";
}

// Takes digits from the lowest up and puts each in front. Values 10 to 35 become letters, larger
// ones decimal numbers with a space on both sides: 254 in base 60 is "4E", and 123456789 in base
// 1000 is " 123  456  789 ". The loop runs once before its test, so 0 gives "0".
std::string digits_in_base(std::uint64_t n, unsigned base) {
    std::string s;
    do {
        const unsigned d = static_cast<unsigned>(n % base);
        s.insert(0, d < 10 ? std::string(1, static_cast<char>('0' + d))
                    : d < 36 ? std::string(1, static_cast<char>('A' + d - 10))
                             : " " + std::to_string(d) + " ");
        n /= base;
    } while (n != 0);
    return s;
}

// What base conversion prints after the base's line: the digits, and
// whatever follows them up to its final prompt.
std::string conversion_run(shipped_tools& pc, const std::string& n, const std::string& base) {
    std::vector<dos::key_code> k = {F2};
    // No sign is allowed for here, so 19 digits fill the entry, as five digits fill the base's:
    // "65535" is typed without Enter.
    type_entry(k, n, 19);
    type_entry(k, base, 5);
    k.push_back(F6);
    const std::string out = pc.run(k).out;
    const std::string after_base = "Base: " + base + "\n";
    const std::size_t from = out.find(after_base);
    const std::size_t to = out.find("\nF2:new F6:quit", from);
    // If the base's line is not found, the second search starts at npos and fails too, so both
    // cases end here with a text that no digits can match.
    if (from == std::string::npos || to == std::string::npos) return "(no conversion)";
    return out.substr(from + after_base.size(), to - from - after_base.size());
}

// Entries of every size from 1 to 19 digits, either sign, seeded.
std::vector<std::string> random_entries(std::mt19937_64& random, int per_size, bool signs) {
    std::vector<std::string> v;
    for (int digits = 1; digits <= 19; ++digits)
        for (int i = 0; i < per_size; ++i) {
            std::string s = (signs && (random() & 1)) ? "-" : "";
            // Longer entries start with 1 to 9 so that they really have their size; a single digit
            // may be 0, with a minus sign too. Plain remainders of the generator's output are
            // used, as the results of the library's distributions differ between implementations.
            s += static_cast<char>((digits == 1 ? '0' : '1') + random() % (digits == 1 ? 10 : 9));
            for (int d = 1; d < digits; ++d) s += static_cast<char>('0' + random() % 10);
            v.push_back(s);
        }
    return v;
}

// Values around the limits: 9007199254740993 is 2^53 + 1, the first whole number a double cannot
// hold, 9223372036854775807 is the largest signed 64-bit value, and 19 nines are the longest
// entry.
const std::vector<std::string> edge_entries = {
    "0", "1", "-1", "2", "-2", "3", "254", "9223372036854775807", "-9223372036854775807", "9223372036854775808",
    "-9223372036854775808", "9007199254740991", "9007199254740993", "-9007199254740993", "9999999999999999",
    "9999999999999999999", "-9999999999999999999", "9999999999999999998", "-9999999999999999998",
    "9435984684537808", "-9435984684537808", "123456789", "987654321"};

TEST(exact_number_tools, euclidean_division_shows_the_exact_line) {
    shipped_tools pc(80, 25);
    // Literal lines do not depend on division_line, so a mistake in that helper cannot hide here.
    EXPECT_EQ(division_run(pc, "9435984684537808", "254"), "9435984684537808 = 254 x 37149546002117 + 90");
    EXPECT_EQ(division_run(pc, "-9999999999999999999", "9999999999999999998"),
              "-9999999999999999999 = 9999999999999999998 x -2 + 9999999999999999997");
    EXPECT_EQ(division_run(pc, "5", "9999999999999999999"), "5 = 9999999999999999999 x 0 + 5");
    for (const std::string& a : edge_entries)
        for (const std::string& b : {std::string("1"), std::string("-1"), std::string("254"), std::string("3"),
                                     std::string("9999999999999999999"), std::string("-9223372036854775808")})
            EXPECT_EQ(division_run(pc, a, b), division_line(parse(a), parse(b))) << a << " / " << b;
    std::mt19937_64 random(20261225);
    const std::vector<std::string> a = random_entries(random, 20, true);
    const std::vector<std::string> b = random_entries(random, 20, true);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both lists run from short to long entries, and the stride of 37 mixes the sizes: entry
        // 10, one digit, meets entry 370, 19 digits. A zero divisor is passed over, since
        // division_line cannot divide by it.
        std::size_t k = (i * 37) % b.size();
        while (parse(b[k]) == 0) k = (k + 1) % b.size();
        const std::string& divisor = b[k];
        EXPECT_EQ(division_run(pc, a[i], divisor), division_line(parse(a[i]), parse(divisor))) << a[i] << " / " << divisor;
    }
}

TEST(exact_number_tools, gcd_and_lcm_show_every_step_exactly) {
    shipped_tools pc(80, 25);
    EXPECT_EQ(gcd_run(pc, "9435984684537808", "254"),
              (std::vector<std::string>{"9435984684537808 = 254 x 37149546002117 + 90", "254 = 90 x 2 + 74",
                                        "90 = 74 x 1 + 16", "74 = 16 x 4 + 10", "16 = 10 x 1 + 6", "10 = 6 x 1 + 4",
                                        "6 = 4 x 1 + 2", "4 = 2 x 2 + 0", "GCD(9435984684537808,254)=2",
                                        "LCM=1198370054936301616"}));
    const std::vector<std::string> big = gcd_run(pc, "123456789", "987654321");
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.back(), "LCM=13548070123626141");
    EXPECT_EQ(gcd_run(pc, "9007199254740991", "3"),
              (std::vector<std::string>{"9007199254740991 = 3 x 3002399751580330 + 1", "3 = 1 x 3 + 0",
                                        "GCD(9007199254740991,3)=1", "LCM=27021597764222973"}));
    // An LCM past 2^64 - 1 says so instead of showing a rounded value.
    const std::vector<std::string> over = gcd_run(pc, "9999999999999999999", "9999999999999999998");
    ASSERT_FALSE(over.empty());
    EXPECT_EQ(over.back(), "|LCM| above 2^64-1");
    for (const std::string& a : edge_entries)
        for (const std::string& b : {std::string("0"), std::string("-1"), std::string("254"), std::string("-2"),
                                     std::string("-9999999999999999999"), std::string("9223372036854775808"),
                                     std::string("-9223372036854775808")})
            EXPECT_EQ(gcd_run(pc, a, b), gcd_transcript(parse(a), parse(b))) << a << ", " << b;
    std::mt19937_64 random(1225);
    const std::vector<std::string> a = random_entries(random, 12, true);
    const std::vector<std::string> b = random_entries(random, 12, true);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& other = b[(i * 53) % b.size()];
        EXPECT_EQ(gcd_run(pc, a[i], other), gcd_transcript(parse(a[i]), parse(other))) << a[i] << ", " << other;
    }
}

TEST(exact_number_tools, base_conversion_writes_the_exact_digits) {
    shipped_tools pc(80, 25);
    EXPECT_EQ(conversion_run(pc, "9999999999999999", "10"), "9999999999999999");
    EXPECT_EQ(conversion_run(pc, "9999999999999999", "16"), "2386F26FC0FFFF");
    EXPECT_EQ(conversion_run(pc, "9999999999999999999", "16"), "8AC7230489E7FFFF");
    EXPECT_EQ(conversion_run(pc, "9999999999999999999", "2"), digits_in_base(9999999999999999999u, 2));
    const std::vector<std::string> bases = {"2", "3", "7", "10", "16", "36", "60", "1000", "65535"};
    for (const std::string& n : edge_entries) {
        // The digits are computed from an unsigned value, and std::stoull would wrap a negative
        // entry to a large positive one.
        if (n[0] == '-') continue;
        for (const std::string& base : bases)
            EXPECT_EQ(conversion_run(pc, n, base), digits_in_base(std::stoull(n), std::stoul(base)))
                << n << " in base " << base;
    }
    std::mt19937_64 random(51225);
    for (const std::string& n : random_entries(random, 20, false)) {
        // A remainder below 35 gives bases 2 to 36, whose digits are all single characters; one
        // below 65534 gives bases up to 65535, which also need the spaced decimal digits.
        const unsigned base = 2 + static_cast<unsigned>(random() % (random() & 1 ? 35 : 65534));
        // Equal digits also mean that "Precision lost" was not shown.
        EXPECT_EQ(conversion_run(pc, n, std::to_string(base)), digits_in_base(std::stoull(n), base))
            << n << " in base " << base;
    }
}

TEST(exact_number_tools, screens_at_21_by_8_show_the_exact_results) {
    shipped_tools calc(21, 8);
    // Lines longer than a row run on at column 1 of the next.
    const auto division = calc.run(sim::keys({F3, "9435984684537808", ENTER, "254", ENTER}));
    EXPECT_EQ(division.screen_text(),
              "EUCLID DIVISION\na: 9435984684537808\nb: 254\n9435984684537808=254x\n37149546002117+90\n"
              "F2:new F6:quit\n\n");
    // A sign and 19 digits end the entry at once.
    const auto most = calc.run(sim::keys({F3, "-9999999999999999999", "-1", ENTER}));
    EXPECT_EQ(most.screen_text(),
              "EUCLID DIVISION\na: -99999999999999999\n99\nb: -1\n-9999999999999999999=\n-1x999999999999999999\n"
              "9+0\nF2:new F6:quit");
    // No "Check failed" and no false GCD: the exact steps and results. The
    // LCM's line fills its row, and the prompt follows on the next.
    const auto gcd = calc.run(sim::keys({F4, "9007199254740991", ENTER, "3", ENTER, ENTER, ENTER}));
    EXPECT_EQ(gcd.screen_text(),
              "b: 3\n9007199254740991=3x30\n02399751580330+1\n3=1x3+0\nGCD(9007199254740991,\n3)=1\n"
              "LCM=27021597764222973\nF2:new F6:quit");
    // 19 nines x 2 passes 2^64 - 1.
    const auto over = calc.run(sim::keys({F4, "9999999999999999999", ENTER, "2", ENTER, ENTER, ENTER}));
    EXPECT_EQ(over.screen_text(),
              "9999999999999999999=2\nx4999999999999999999+\n1\n2=1x2+0\nGCD(99999999999999999\n99,2)=1\n"
              "|LCM| above 2^64-1\nF2:new F6:quit");
    const auto base = calc.run(sim::keys({F2, "9999999999999999", ENTER, "16", ENTER}));
    EXPECT_EQ(base.screen_text(),
              "BASE CONVERSION\nN=9999999999999999\nBase: 16\n2386F26FC0FFFF\nF2:new F6:quit\n\n\n");
}

// Lines of exactly one, two or three rows (entries, division lines, the
// hint after them) leave no blank row before what follows.
TEST(exact_number_tools, lines_that_fill_their_rows_leave_no_blank_row_at_21_by_8) {
    struct fill_case {
        std::vector<dos::key_code> keys;
        const char* screen;
    };
    const std::vector<dos::key_code> first_step = sim::keys({F4, "-9999999999999999999", "7540113804746346429", ENTER});
    std::vector<dos::key_code> second_step = first_step;
    second_step.push_back(ENTER);
    const fill_case cases[] = {
        // "a: " and 18 digits, then a division line of 42 characters.
        {sim::keys({F3, "123456789012345678", ENTER, "-5", ENTER}),
         "EUCLID DIVISION\na: 123456789012345678\nb: -5\n123456789012345678=-5\nx-24691357802469135+3\n"
         "F2:new F6:quit\n\n"},
        // A first step of 63 characters, then one of 61 on the bottom row.
        {first_step,
         "a: -99999999999999999\n99\nb: 754011380474634642\n9\n-9999999999999999999=\n7540113804746346429x-\n"
         "2+5080227609492692859\nKey:next Esc:leave"},
        {second_step,
         "9\n-9999999999999999999=\n7540113804746346429x-\n2+5080227609492692859\n7540113804746346429=5\n"
         "080227609492692859x1+\n2459886195253653570\nKey:next Esc:leave"},
    };
    shipped_tools calc(21, 8);
    for (const fill_case& c : cases) EXPECT_EQ(calc.run(c.keys).screen_text(), c.screen);
}

}  // namespace
