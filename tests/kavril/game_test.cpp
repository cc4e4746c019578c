// The track game on the simulated machine: main-menu key A, then 1.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace {

using namespace keys;
using test_support::menu_of;
using test_support::prepared_text_file;
using test_support::texts_with;

// Random values whose r = 3 x value / 32768 is 0, 1 or 2: the track's left
// edge then moves by -1, 0 or +1 every step.
constexpr int drift_left = 10922;  // the largest value giving r = 0
constexpr int straight = 10923;    // the smallest giving r = 1
constexpr int straight_too = 21845;  // the largest giving r = 1
constexpr int drift_right = 21846;  // the smallest giving r = 2

constexpr unsigned start_step_ms = 245;  // 24,500 loop counts on the calculator, 245 ms on a PC

std::vector<std::string> game_texts() {
    return texts_with(251, {{4, menu_of(12)},
                            {50, "1 Play\xFF"},
                            {142, "P%d"},
                            {143, "S%u"},
                            {144, "A:"},
                            {145, "on"},
                            {146, "off"},
                            {147, "s="},
                            {148, "ms="},
                            {149, "w="},
                            {150, "X"},
                            {151, "OVER\n Score:"},
                            {152, "%d"},
                            {153, "Q?"},
                            {154, " yes"},
                            {155, " no"}});
}

// Keys for the game, and the idle time before some of them. A key given
// with after_steps(n) is read n steps after the step that read the key
// before it, or on step n (counting from 0) when that key started the game:
// each step in between polls the keyboard once, a millisecond of simulated
// idle time, and sleeps for the step.
struct script {
    std::vector<dos::key_code> keys = sim::keys({"A", "1"});
    std::map<std::size_t, unsigned> idle;
    script& then(std::initializer_list<sim::key_item> k) {
        const std::vector<dos::key_code> more = sim::keys(k);
        keys.insert(keys.end(), more.begin(), more.end());
        return *this;
    }
    script& after_steps(int steps, sim::key_item k, unsigned step_ms = start_step_ms) {
        idle[keys.size()] = static_cast<unsigned>(steps) * (step_ms + 1);
        return then({k});
    }
};

struct game_scenario : test_support::kavril_drive {
    explicit game_scenario(int width = 21, int height = 8)
        : kavril_drive(prepared_text_file(game_texts()), width, height) {
        m.random_values = {straight};
    }
    sim::outcome run(const script& s) {
        m.keys = s.keys;
        m.idle_before = s.idle;
        return sim::run(m, kavril_main, {"0", "n"});
    }
    int marker_row() const { return m.height - 4; }
};

// A row with '|' at the given columns (and 'W' or text where given).
std::string row_of(std::map<int, std::string> cells) {
    std::string row;
    for (const auto& [column, text] : cells) {
        if (row.size() < static_cast<std::size_t>(column - 1)) row.resize(static_cast<std::size_t>(column - 1), ' ');
        row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    }
    return row;
}

unsigned elapsed_ms(const sim::outcome& run) {
    const dos::time& t = run.time;  // the machine starts at 14:30:00.00
    return ((((t.hour - 14u) * 60u + t.minute - 30u) * 60u + t.second) * 100u + t.hundredths) * 10u;
}

TEST(game, straight_track_scrolls_up_past_the_marker_on_both_layouts) {
    for (const auto& [width, height] : {std::pair{21, 8}, std::pair{80, 25}}) {
        game_scenario s(width, height);
        const int y = s.marker_row();
        const auto run = s.run(script{}.after_steps(6, F1));
        ASSERT_EQ(run.how, sim::ending::out_of_keys);  // paused, waiting for F1 or shift
        EXPECT_EQ(run.screen.scrolls, 6u) << width;
        const std::string track = row_of({{8, "|"}, {11, "|"}});
        for (int row = y - 1; row <= height; ++row)
            if (row != y) {
                EXPECT_EQ(run.row(row), track) << width << " row " << row;
            }
        EXPECT_EQ(run.row(y), row_of({{8, "|"}, {10, "W"}, {11, "|"}, {13, "P0"}})) << width;
        EXPECT_EQ(run.row(y - 2), "") << width;
        // Six steps of 245 ms, each after a millisecond's poll: the calculator's
        // 24,500 loop counts take as long as the PC's 245 ms.
        EXPECT_EQ(elapsed_ms(run), 6u * 246u / 10u * 10u) << width;
    }
}

TEST(game, the_edge_moves_by_the_random_value_and_is_held_on_the_screen) {
    const struct {
        std::vector<int> values;
        std::vector<int> bottom_edges;  // left edge on rows 8, 7, 6, ... after 12 steps
    } cases[] = {
        {{straight, straight_too}, {8, 8, 8, 8, 8, 8, 8, 8}},
        {{drift_left}, {1, 1, 1, 1, 1, 1, 2, 3}},                 // 0 is raised to 1
        {{drift_right}, {17, 17, 17, 17, 16, 15, 14, 13}},  // W - width - 1 = 18 is lowered
    };
    for (const auto& c : cases) {
        game_scenario s;
        s.m.random_values = c.values;
        const auto run = s.run(script{}.after_steps(12, F1));  // assist keeps the marker on the track
        ASSERT_EQ(run.how, sim::ending::out_of_keys);
        for (std::size_t i = 0; i < c.bottom_edges.size(); ++i) {
            const int row = 8 - static_cast<int>(i);
            const std::string cells = run.row(row);
            EXPECT_EQ(cells.find('|') + 1, static_cast<std::size_t>(c.bottom_edges[i])) << c.values[0] << " row " << row;
            EXPECT_EQ(cells.rfind('|') + 1, static_cast<std::size_t>(c.bottom_edges[i] + 3)) << c.values[0] << " row " << row;
        }
    }
}

TEST(game, touching_an_edge_ends_the_game_and_enter_starts_the_next) {
    const struct {
        std::vector<sim::key_item> moves;
        int crash_column;
    } cases[] = {{{LEFT, LEFT}, 8}, {{RIGHT}, 11}};
    for (const auto& c : cases) {
        game_scenario s;
        script keys;
        for (const auto& k : c.moves) keys.then({k});
        const auto over = s.run(keys);
        ASSERT_EQ(over.how, sim::ending::out_of_keys);
        EXPECT_EQ(over.row(2), "  OVER");
        EXPECT_EQ(over.row(3), " Score:   0");  // a score of 0 asks nothing
        EXPECT_EQ(over.row(4).substr(static_cast<std::size_t>(c.crash_column - 1), 1), "X");

        const auto ignored = s.run(keys.then({ESC, CANCEL, "x"}));
        EXPECT_EQ(ignored.row(2), "  OVER");
        EXPECT_EQ(ignored.keys_left, 0u);

        const auto next = s.run(keys.then({ENTER}).after_steps(1, F1));
        EXPECT_EQ(next.row(2), "");
        EXPECT_EQ(next.row(4), row_of({{10, "W"}, {13, "P0"}}));
        EXPECT_EQ(next.row(8), row_of({{8, "|"}, {11, "|"}}));
    }
}

TEST(game, assist_pushes_the_marker_along_a_drifting_track_and_scores_nothing) {
    game_scenario s;
    s.m.random_values = {drift_left};
    const auto assisted = s.run(script{}.after_steps(8, F1));
    ASSERT_EQ(assisted.how, sim::ending::out_of_keys);
    // The marker follows the track: the row on the marker row has its left
    // edge at 8 - 4 = 4 after eight steps; assist keeps the marker inside.
    // Paused on step 8, after assist moved it to column 4: its message
    // covers the right edge.
    EXPECT_EQ(assisted.row(4), row_of({{4, "|"}, {5, "W"}, {7, "P0"}}));

    // Without assist the same track runs into the marker on the fifth step,
    // after four steps that each scored a point.
    const auto alone = s.run(script{}.then({"D"}).after_steps(8, F1));
    EXPECT_EQ(alone.row(2), "  OVER");
    EXPECT_EQ(alone.row(3), " Score:   20");
}

TEST(game, score_rises_without_assist_and_never_with_it) {
    game_scenario s;
    const auto assisted = s.run(script{}.after_steps(5, F1));
    EXPECT_EQ(assisted.row(4), row_of({{8, "|"}, {10, "W"}, {11, "|"}, {13, "P0"}}));
    const auto alone = s.run(script{}.then({"D"}).after_steps(5, F1));
    EXPECT_EQ(alone.row(4), row_of({{8, "|"}, {10, "W"}, {11, "|"}, {13, "P25"}}));
    // Off on step 0 (a point), on again on step 1 (none).
    const auto on_again = s.run(script{}.then({"D"}).then({"D"}).after_steps(0, F1));
    EXPECT_EQ(on_again.row(2), row_of({{13, "A:off"}}));
    EXPECT_EQ(on_again.row(3), row_of({{13, "A:on"}}));
    EXPECT_EQ(on_again.row(4), row_of({{10, "W"}, {13, "P5"}}));
}

TEST(game, outside_the_track_costs_a_point_a_step_and_a_negative_score_asks) {
    // Assist off, the track widened to 10, the marker steered to column 14,
    // the track narrowed to 2 again: the marker is outside, past its right
    // edge at 11, without having touched it. Then back left onto the edge.
    auto keys = [] {
        return script{}
            .then({"D", "L", "10", RIGHT, RIGHT, RIGHT, RIGHT, "L", "2", ENTER})
            .after_steps(5, LEFT)
            .then({LEFT, LEFT});
    };
    game_scenario s;
    const auto paused = s.run(script{}
                                  .then({"D", "L", "10", RIGHT, RIGHT, RIGHT, RIGHT, "L", "2", ENTER})
                                  .after_steps(5, F1));
    // Six steps inside (+6), five outside (-5).
    EXPECT_EQ(paused.row(4), row_of({{8, "|"}, {11, "|"}, {14, "W"}, {17, "P5"}}));

    // Six steps inside, seven outside, then the edge: -1, times 5.
    const auto asked = s.run(keys());
    ASSERT_EQ(asked.how, sim::ending::out_of_keys);
    EXPECT_EQ(asked.row(1), "Q?");
    EXPECT_EQ(asked.row(2), "");
    const struct {
        sim::key_item answer;
        const char* shown;
    } answers[] = {{"Y", "Q? yes"}, {"N", "Q? no"}, {"8", "Q? no"}};
    for (const auto& a : answers) {
        const auto answered = s.run(keys().then({ESC, ENTER, a.answer}));
        EXPECT_EQ(answered.row(1), a.shown);
        EXPECT_EQ(answered.keys_left, 0u);
        const auto next = s.run(keys().then({a.answer, ENTER}).after_steps(1, F1));
        EXPECT_EQ(next.row(1), "");
        EXPECT_EQ(next.row(4), row_of({{10, "W"}, {13, "P5"}}));  // assist is still off
    }
}

TEST(game, width_outside_2_to_screen_width_less_2_becomes_2) {
    const struct {
        std::vector<sim::key_item> typed;
        int width;
    } cases[] = {
        {{"0", ENTER}, 2}, {{"1", ENTER}, 2}, {{"20"}, 2}, {{"99"}, 2}, {{ESC}, 2},
        {{"5", ENTER}, 5}, {{"11"}, 11}, {{"19"}, 19},
    };
    for (const auto& c : cases) {
        game_scenario s;
        script keys;
        keys.then({"D", "L"});
        for (const auto& k : c.typed) keys.then({k});
        const auto run = s.run(keys.after_steps(0, F1));
        const std::string bottom = run.row(8);
        EXPECT_EQ(bottom.find('|') + 1, 8u);
        const int right = 8 + c.width + 1;  // beyond column 21 it is not drawn
        EXPECT_EQ(bottom.rfind('|') + 1, static_cast<std::size_t>(right <= 21 ? right : 8)) << "width " << c.width;
        EXPECT_EQ(run.row(3).substr(12, 2), "w=");  // the prompt at the marker, with the width before the key
    }
}

TEST(game, width_and_assist_carry_over_to_the_next_game_but_not_to_the_next_call) {
    game_scenario s;
    const script first = script{}.then({"D", "L", "5", ENTER, LEFT, LEFT});  // crash on the left edge at step 3
    const auto over = s.run(first);
    EXPECT_EQ(over.row(3), " Score:   15");
    script next = first;
    const auto second = s.run(next.then({ENTER}).after_steps(2, F1));
    EXPECT_EQ(second.row(8), row_of({{8, "|"}, {14, "|"}}));
    EXPECT_EQ(second.row(4), row_of({{10, "W"}, {16, "P10"}}));  // assist still off: two points

    script again = script{}.then({"D", ESC, "A", "1"});
    const auto fresh = s.run(again.after_steps(2, F1));
    EXPECT_EQ(fresh.row(8), row_of({{8, "|"}, {11, "|"}}));
    EXPECT_EQ(fresh.row(4), row_of({{10, "W"}, {13, "P0"}}));
}

TEST(game, delay_keys_and_their_limits) {
    const struct {
        int width, height;
        std::vector<sim::key_item> keys;
        const char* message;
    } cases[] = {
        {21, 8, {UP}, "S24600"},
        {21, 8, {DOWN}, "S24400"},
        {21, 8, {"S", "100", ENTER, DOWN}, "S100"},   // not above 100: unchanged
        {21, 8, {"S", "101", ENTER, DOWN}, "S1"},
        {21, 8, {"S", "65500", UP}, "S64"},           // unsigned 16-bit: wraps
        {80, 25, {UP}, "S246"},
        {80, 25, {DOWN}, "S244"},
        {80, 25, {"S", "0", ENTER, DOWN}, "S0"},      // at 0 it stays 0
        {80, 25, {"S", "65535", UP}, "S0"},
        {80, 25, {"S", ESC, UP}, "S1"},               // a cancelled entry is 0
    };
    for (const auto& c : cases) {
        game_scenario s(c.width, c.height);
        script keys;
        for (const auto& k : c.keys) keys.then({k});
        const auto run = s.run(keys.after_steps(0, F1));
        // The message went to the marker on the step before the pause, and
        // that step scrolled it up a row.
        EXPECT_EQ(run.row(s.marker_row() - 1), row_of({{13, c.message}})) << c.message;
    }
}

TEST(game, a_step_sleeps_for_the_delay_converted_to_milliseconds) {
    const struct {
        int width, height;
        std::vector<sim::key_item> keys;  // read on step 0
        unsigned step_ms;
    } cases[] = {
        {21, 8, {"x"}, 245},                 // 24,500 loop counts
        {21, 8, {"S", "12345"}, 123},        // 100 loop counts a millisecond
        {21, 8, {"S", "65535"}, 655},
        {21, 8, {"S", "99", ENTER}, 0},
        {80, 25, {"x"}, 245},
        {80, 25, {"S", "1000", ENTER}, 1000},
        {80, 25, {"S", "0", ENTER}, 0},
    };
    for (const auto& c : cases) {
        game_scenario s(c.width, c.height);
        script keys;
        for (const auto& k : c.keys) keys.then({k});
        const auto run = s.run(keys.after_steps(4, F1, c.step_ms));
        EXPECT_EQ(run.screen.scrolls, 4u) << c.step_ms;
        const unsigned total = 4 * (c.step_ms + 1);
        EXPECT_EQ(elapsed_ms(run), total / 10 * 10) << c.step_ms;
    }
}

TEST(game, pause_swallows_other_keys_and_resumes_with_f1_or_shift) {
    for (dos::key_code resume : {F1, SHIFT}) {
        game_scenario s;
        const auto run = s.run(script{}.after_steps(2, SHIFT).then({LEFT, "x", ESC, resume}).after_steps(2, F1));
        ASSERT_EQ(run.how, sim::ending::out_of_keys);
        EXPECT_EQ(run.screen.scrolls, 4u);
        // LEFT was swallowed: the marker is still on column 10.
        EXPECT_EQ(run.row(4), row_of({{10, "W"}, {13, "P0"}}));
        EXPECT_EQ(run.row(2), row_of({{13, "P0"}}));  // the first pause, scrolled up
    }
}

// With the assist off and width 10 the marker's messages start at column
// 21: each stays whole on its row, moved left as far as it needs (with
// room for the digits a prompt takes), never running onto the next row.
TEST(game, messages_at_the_marker_stay_on_the_marker_row_at_21_columns) {
    const struct {
        std::vector<sim::key_item> keys;  // after D, L, 10
        std::vector<std::string> messages;
    } cases[] = {
        {{}, {"         W        P10"}},  // two steps inside the track, no assist
        {{UP}, {"               S24600", "P15"}},  // the calculator's delay, in loop counts
        {{DOWN}, {"               S24400", "P15"}},
        {{"D"}, {"                 A:on", "P10"}},
        {{"S", "7", ENTER}, {"              s=7", "P15"}},  // room for five digits
        {{"L", "5", ENTER}, {"                w=5", "P15"}},
    };
    for (const auto& c : cases) {
        game_scenario s;
        script keys = script{}.then({"D", "L", "10"});
        for (const auto& k : c.keys) keys.then({k});
        const auto run = s.run(keys.then({F1}));
        ASSERT_EQ(run.how, sim::ending::out_of_keys);
        const std::string screen = run.screen_text();
        for (const std::string& m : c.messages) EXPECT_NE(screen.find(m), std::string::npos) << m << " in\n" << screen;
    }
}

// The game-over box hides the track: its rows are blank from column 1,
// also where the track lies at columns 1 and 2.
TEST(game, the_game_over_box_lets_no_track_show_through) {
    game_scenario s;
    s.m.random_values = {drift_left};  // the track runs to column 1 and stays there
    const auto run = s.run(script{}.after_steps(12, "D").then({LEFT, LEFT, LEFT}));
    ASSERT_EQ(run.how, sim::ending::out_of_keys) << run.screen_text();
    EXPECT_EQ(run.row(2), "  OVER") << run.screen_text();
    EXPECT_EQ(run.row(3).substr(0, 7), " Score:") << run.screen_text();
}

TEST(game, marker_and_edges_off_the_screen_are_not_drawn) {
    // Width 18 pushes the track's right edge to column 27; the marker goes
    // beyond column 21. Nothing is written outside the screen, and the
    // screen scrolls exactly once a step.
    game_scenario s;
    script keys = script{}.then({"D", "L", "18"});
    for (int i = 0; i < 13; ++i) keys.then({RIGHT});
    const auto run = s.run(keys.after_steps(0, F1));
    ASSERT_EQ(run.how, sim::ending::out_of_keys);
    EXPECT_EQ(run.screen.scrolls, 15u);
    EXPECT_EQ(run.row(8), row_of({{8, "|"}}));
    EXPECT_EQ(run.screen_text().find('W'), std::string::npos);

    // On the left edge at column 1, width 19 puts the right edge into the
    // bottom-right cell, which would scroll the screen: it is left out.
    game_scenario left;
    left.m.random_values = {drift_left};
    const auto at_edge = left.run(script{}.then({"D", "L", "19"}).after_steps(10, F1));
    EXPECT_EQ(at_edge.screen.scrolls, 11u);
    EXPECT_EQ(at_edge.row(8), "|");
}

TEST(game, replays_exactly_from_the_seed) {
    auto play = [](std::uint32_t seed) {
        game_scenario s;
        s.m.random_values.clear();
        s.m.random_seed = seed;
        return s.run(script{}.then({"D"}).after_steps(3, "L").then({"6", ENTER}).after_steps(3, F1));
    };
    const auto first = play(7);
    ASSERT_EQ(first.how, sim::ending::out_of_keys);
    ASSERT_EQ(first.row(2).find("OVER"), std::string::npos);
    EXPECT_EQ(first.screen_text(), play(7).screen_text());
    EXPECT_NE(first.screen_text(), play(8).screen_text());
    // Every track row on the screen holds its two edges, width + 1 apart
    // (the width is 6 from step 3 on), and each row's left edge is at most
    // one column from the next row's.
    for (int row = 5; row <= 8; ++row) {
        const std::string cells = first.row(row);
        ASSERT_NE(cells.find('|'), std::string::npos) << row;
        EXPECT_EQ(cells.rfind('|') - cells.find('|'), row == 5 ? 3u : 7u) << row;
        if (row < 8) {
            const auto below = first.row(row + 1).find('|');
            EXPECT_LE(cells.find('|') > below ? cells.find('|') - below : below - cells.find('|'), 1u) << row;
        }
    }
}

TEST(game, menu_plays_on_1_only_and_esc_leaves_the_game) {
    game_scenario s;
    for (const sim::key_item& other : {sim::key_item(ESC), sim::key_item("2")}) {
        script keys;
        keys.keys = sim::keys({"A", other});
        EXPECT_EQ(s.run(keys).row(1), "Item 1");
    }
    script menu_only;
    menu_only.keys = sim::keys({"A"});
    EXPECT_EQ(s.run(menu_only).row(1), "1 Play");

    for (dos::key_code cancel : {ESC, CANCEL}) {
        const auto left = s.run(script{}.after_steps(3, cancel));
        EXPECT_EQ(left.row(1), "Item 1");
        EXPECT_EQ(left.screen.scrolls, 3u);
    }
}

}  // namespace
