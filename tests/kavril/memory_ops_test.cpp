// The memory tool on the simulated machine: the dump view, the write
// through a dump line, and the search and replace over the emulated PC.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace {

using namespace keys;
using sim::keys;

constexpr int left_the_tool = 7;

std::vector<std::string> memory_texts() {
    return test_support::texts_with(251, {{172, "MEMORY\nF1 view\nF2 search\nF3 write"},
                                          {177, "Length: "},
                                          {178, "\nEnter: here"},
                                          {179, "\nString: "},
                                          {180, "\n%.0f written"},
                                          {181, "Find: "},
                                          {182, "\nReplace:\n"},
                                          {183, "\nFrom:"},
                                          {184, "Searching %s\n"},
                                          {185, "Key"},
                                          {186, "at %.0f:%.0f\n"},
                                          {187, "Match %.0f:%.0f\n"},
                                          {188, "%.0f replaced\n"},
                                          {189, "All?"},
                                          {190, "All"},
                                          {191, "No"},
                                          {192, "Found %.0f:%.0f\n"},
                                          {193, "On"},
                                          {194, "Ended"},
                                          {195, "Stopped"},
                                          {196, "at %.0f:%.0f\n"},
                                          {197, "Key?"},
                                          {198, "A %.0f:%.0f b%d"},
                                          {199, "%04X:%04X %3d"},
                                          {200, "Seg:"},
                                          {201, "Off:"}});
}

// Bytes put into memory before the tool starts, at a linear address.
struct planted {
    std::uint32_t at;
    std::string bytes;
};
std::vector<planted> to_plant;  // read by the scenario's child

struct scenario : test_support::kavril_drive {
    explicit scenario(int width = 21, int height = 8)
        : kavril_drive(test_support::prepared_text_file(memory_texts()), width, height) {}
    sim::outcome run(std::vector<dos::key_code> k, std::vector<planted> plant = {}) {
        m.keys = std::move(k);
        to_plant = std::move(plant);
        return sim::run(m, [](int argc, char** argv) {
            kavril_start(argc, argv);
            for (const planted& p : to_plant)
                for (std::size_t i = 0; i < p.bytes.size(); ++i) {
                    const std::uint32_t linear = p.at + static_cast<std::uint32_t>(i);
                    dos::poke_byte(static_cast<std::uint16_t>(linear >> 4), static_cast<std::uint16_t>(linear & 15),
                                   static_cast<std::uint8_t>(p.bytes[i]));
                }
            memory_ops();
            return left_the_tool;
        }, {"0", "nosplash"});
    }
};

// A key script in steps: keys typed at once, and keys that come only
// after a pause, so that the scan's key checks before them find nothing.
struct script {
    std::vector<dos::key_code> k;
    std::map<std::size_t, unsigned> idle;
    script& now(const std::vector<dos::key_code>& more) {
        k.insert(k.end(), more.begin(), more.end());
        return *this;
    }
    script& later(const std::vector<dos::key_code>& more, unsigned pause_ms = 100000) {
        idle[k.size()] = pause_ms;
        return now(more);
    }
};

sim::outcome run_script(scenario& s, const script& sc, std::vector<planted> plant = {}) {
    s.m.idle_before = sc.idle;
    return s.run(sc.k, std::move(plant));
}

std::string page(const sim::outcome& run) {
    std::string text;
    for (int r = 1; r <= 7; ++r) text += run.screen.row_bytes(r, false);
    return text;
}

TEST(memory_view, shows_a_page_with_the_last_bytes_address_and_moves) {
    scenario s;
    const std::vector<planted> hello{{0, "Hello"}, {146, "Z"}};
    const auto first = s.run(keys({F1}), hello);
    EXPECT_EQ(first.row(1), "Hello................");
    EXPECT_EQ(first.row(8), "0009:0002  90");  // linear 146, the last byte of the page, holds Z
    struct move {
        std::vector<dos::key_code> keys;
        std::string status;
        std::string row1;
    };
    const move moves[] = {
        {keys({F1, RIGHT}), "0009:0003   0", "ello................."},
        {keys({F1, RIGHT, LEFT}), "0009:0002  90", "Hello................"},
        {keys({F1, LEFT}), "0009:0002  90", "Hello................"},  // not below address 0
        {keys({F1, UP}), "0009:0002  90", "Hello................"},
        {keys({F1, DOWN}), "0012:0005   0", "....................."},
        {keys({F1, DOWN, UP}), "0009:0002  90", "Hello................"},
        {keys({F1, DOWN, DOWN, UP}), "0012:0005   0", "....................."},  // one page back, exactly
        {keys({F1, F2, "0000", "0001"}), "0009:0003   0", "ello................."},
        {keys({F1, F2, ESC, "0001"}), "0009:0003   0", "ello................."},  // a cancelled segment is 0
    };
    for (const move& m : moves) {
        const auto run = s.run(m.keys, hello);
        EXPECT_EQ(run.row(8), m.status);
        EXPECT_EQ(run.row(1), m.row1);
    }
    // Leaving the view keeps its last byte as the next page's start.
    const auto again = s.run(keys({F1, ESC, F1}), hello);
    EXPECT_EQ(again.row(1), "Z....................");
    const auto left = s.run(keys({F1, ESC, ENTER}), hello);
    EXPECT_EQ(left.status, left_the_tool);
}

TEST(memory_view, translates_the_bytes_that_would_act_on_the_console) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string expected;
    for (int b = 0; b < 256 + 38; ++b) {
        const int v = b < 256 ? b : 0;
        const bool dot = v == 0 || v == 7 || v == 8 || v == 9 || v == 10 || v == 26 || v == 246 || v == 247 || v == 255;
        expected += dot ? '.' : (v == 13 ? '\xD9' : static_cast<char>(v));
    }
    scenario s;
    const auto first = s.run(keys({F1}), {{0, all}});
    EXPECT_EQ(page(first), expected.substr(0, 147));
    const auto second = s.run(keys({F1, DOWN}), {{0, all}});
    EXPECT_EQ(page(second), expected.substr(147, 147));
}

TEST(memory_view, pc_status_has_decimal_addresses_and_the_address_is_typed_in_decimal) {
    scenario s(80, 25);
    const auto run = s.run(keys({F1, F2, "4", ENTER, "3", ENTER}), {{67, "Q"}});
    EXPECT_EQ(run.row(8), "A 13:5 b0");  // 4 * 16 + 3 + 146 = 213
    EXPECT_EQ(run.row(1).substr(0, 1), "Q");
}

TEST(memory_write, writes_the_typed_string_from_the_first_byte_of_the_line) {
    scenario s;
    const std::vector<planted> letters{{0, "abcdefgh"}};
    const auto view = s.run(keys({F3, "3", ENTER, RIGHT}), letters);
    EXPECT_EQ(view.row(1), "Length: 3");
    EXPECT_EQ(view.row(2), "Enter: here");
    EXPECT_EQ(view.row(3), "bcd");
    EXPECT_EQ(view.row(8), "0000:0003 100");
    const auto written = s.run(keys({F3, "3", ENTER, RIGHT, ENTER, "XYZW", ENTER}), letters);
    EXPECT_EQ(written.row(4), "String: xyzw");  // typed in lower-case mode
    EXPECT_EQ(written.row(5), "4 written");
    const auto shown = s.run(keys({F3, "3", ENTER, RIGHT, ENTER, "XYZW", ENTER, ENTER, F1}), letters);
    EXPECT_EQ(shown.row(1), "xyzwfgh..............");  // from 0:1, where the line started

    // A cancelled length shows one byte; a cancelled string writes nothing.
    const auto cancelled = s.run(keys({F3, ESC, ENTER, "Q", ESC, ENTER, F1}), letters);
    EXPECT_EQ(cancelled.row(1), "abcdefgh.............");
}

// A dump line, a string or a search string that fills its row is ended by
// the wrap at the right edge: what follows takes the next row.
TEST(memory_tool, lines_that_fill_their_rows_leave_no_blank_row) {
    scenario s;
    const auto written = s.run(keys({F3, "21", ENTER, ENTER, "ABCDEFGHIJKLM", ENTER}), {{0, std::string(21, 'a')}});
    EXPECT_EQ(written.screen_text(), "Length: 21\nEnter: here\n" + std::string(21, 'a') +
                                         "\nString: abcdefghijklm\n13 written\n\n\n0001:0004  97");
    const std::string pattern = "Q" + std::string(34, 'Z') + "Q";  // 42 with "Find: "
    const std::string replacement(21, 'X');
    const auto search = s.run(keys({F2, pattern.c_str(), ENTER, replacement.c_str(), ENTER}));
    EXPECT_EQ(search.row(3), "Replace:");
    EXPECT_EQ(search.row(4), std::string(21, 'x'));
    EXPECT_EQ(search.row(5), "From:");
    // An empty replacement leaves its row blank, as before.
    const auto none = s.run(keys({F2, "QZ", ENTER, ESC}));
    EXPECT_EQ(none.row(3), "");
    EXPECT_EQ(none.row(4), "From:");
}

TEST(memory_search, a_partial_match_restarts_at_the_byte_after_its_first_byte) {
    scenario s;
    const auto run = run_script(s, script().now(keys({F2, "AAB", ENTER, ESC, "0000", "0000"})).later({ESC, ENTER, F1}),
                                {{0x5000, "aaab"}});
    EXPECT_NE(run.out.find("Found 1280:1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stopped\nat 1280:3\n"), std::string::npos) << run.out;  // stopped at the match
    EXPECT_EQ(run.row(1), "aab..................");  // F1 starts at the match
}

TEST(memory_search, finds_matches_in_turn_and_ends_after_the_last_paragraph) {
    scenario s;
    const auto run = run_script(s, script().now(keys({F2, "QZ", ENTER, ESC, "0000", "0000"})).later({ENTER}).later({ENTER}).later({ENTER}),
                                {{0x300, "qzqzq"}, {0xFFFFF, "q"}, {0, "z"}});
    // The matches at 30:0 and 30:2, the one across the wrap, and so on
    // through every wrap up to the end.
    const std::size_t first = run.out.find("Found 48:0\n");
    const std::size_t second = run.out.find("On\nFound 48:2\n");
    const std::size_t across = run.out.find("On\nFound 65535:15\n");
    const std::size_t next_wrap = run.out.find("On\nFound 65584:0\n");
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, across);
    EXPECT_LT(across, next_wrap);
    EXPECT_EQ(run.out.find("Key\n"), std::string::npos);  // no key came during the scan
    EXPECT_EQ(run.how, sim::ending::out_of_keys);

    const auto none = run_script(s, script().now(keys({F2, "QQQQ", ENTER, ESC, "0000", "0000"})).later({ENTER}));
    EXPECT_NE(none.out.find("Ended\nat 2258532704:0\nKey?"), std::string::npos) << none.out;
}

TEST(memory_search, a_shorter_replacement_is_padded_with_zero_bytes) {
    scenario s;
    // Replace the match, refuse replace-all, stop at the question after it.
    const auto run = run_script(s, script().now(keys({F2, "ABCD", ENTER, "XY", ENTER, "0000", "0000"})).later({ENTER, ESC, ESC, ENTER, F1}),
                                {{0x6000, "abcdefgh"}});
    EXPECT_NE(run.out.find("Match 1536:0\n4 replaced\nAll?\nNo\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.row(1), "xy..efgh.............");
}

TEST(memory_search, replace_all_goes_on_through_the_wraps_until_a_cancel_key) {
    scenario s;
    // The first replacement, replace all, then Esc pressed 150 key checks later.
    const auto stopped = run_script(s, script()
                                           .now(keys({F2, "QZ", ENTER, "QZ", ENTER, "0000", "0000"}))
                                           .later({ENTER, ENTER})
                                           .later({ESC}, 150)
                                           .later({ENTER}),
                                    {{0x1000, "qz"}});
    EXPECT_NE(stopped.out.find("Match 256:0\n2 replaced\nAll?\nAll\n"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.out.find("Match 65792:0\n2 replaced\nAll\n"), std::string::npos) << stopped.out;  // the next wrap
    EXPECT_NE(stopped.out.find("Key\nat "), std::string::npos);
    EXPECT_NE(stopped.out.find("Stopped\nat "), std::string::npos) << stopped.out;
}

TEST(memory_search, an_empty_search_string_scans_one_paragraph) {
    scenario s;
    const auto run = run_script(s, script().now(keys({F2, ESC, ENTER, ESC, "0000", "0010"})).later({ENTER}));
    EXPECT_NE(run.out.find("Searching \nEnded\nat 2:0\nKey?"), std::string::npos) << run.out;
}

TEST(memory_search, a_cancelled_address_returns_to_the_menu) {
    scenario s;
    const auto run = s.run(keys({F2, "A", ENTER, ESC, "0012", ESC, F1}));
    EXPECT_EQ(run.out.find("Searching"), std::string::npos);
    EXPECT_EQ(run.row(8), "001B:0002   0");  // the current address took the typed segment
}

TEST(memory_search, finds_text_that_is_on_the_screen_in_video_memory) {
    scenario s;
    // "S", byte 7 (the attribute), "e": the start of "Searching" at B800:0000
    // (F10 first: capitals as typed).
    const auto run = run_script(s, script().now(keys({F2, F10, "S", F6, "007", "e", ENTER, ESC, "0000", "0000"})).later({ESC, ENTER}));
    EXPECT_NE(run.out.find("Found 47104:0\n"), std::string::npos) << run.out;
}

TEST(memory_search, finds_the_tick_count_that_the_clock_reaches_while_the_scan_goes_on) {
    scenario s;
    // The scan starts at 14:30:00, tick 950379 (0x0E806B) at 0040:006C; it
    // searches for the low three bytes of tick 0x0E8071, about 0.3 s later.
    // Memory elsewhere never holds them, so only a scan that keeps reading
    // the tick count wrap after wrap while time passes can meet them.
    const auto run = run_script(s, script().now(keys({F2, "Q", F6, "128", F6, "014", ENTER, ESC, "0000", "0000"})).later({ESC, ENTER}));
    EXPECT_EQ(run.out.find("Ended"), std::string::npos) << run.out;
    const std::size_t found = run.out.find("Found ");
    ASSERT_NE(found, std::string::npos) << run.out;
    const std::string where = run.out.substr(found + 6, run.out.find('\n', found) - found - 6);
    const double segment = std::stod(where.substr(0, where.find(':')));
    EXPECT_EQ(where.substr(where.find(':') + 1), "12") << where;
    EXPECT_EQ(std::fmod(segment, 65536.0), 70.0) << where;  // 0040:006C is linear 46Ch: 70:12
    EXPECT_GT(segment, 65536.0) << where;  // in a later wrap than the first
    EXPECT_NE(run.out.find("Stopped\n"), std::string::npos) << run.out;
}

TEST(memory_dump, b800_shows_the_screen_it_was_read_from) {
    scenario s;
    // An empty search sets the address; F3's view then reads the screen
    // that shows its own length prompt.
    const auto run = run_script(s, script().now(keys({F2, ESC, ESC, "B800", "0000"})).later(keys({ENTER, F3, "42", ENTER})));
    EXPECT_EQ(run.row(3), "L.e.n.g.t.h.:. .4.2.");
    EXPECT_EQ(run.row(8), "B802:0009   7");
}

}  // namespace
