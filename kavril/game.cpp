// The track game: a winding track of two '|' edges scrolls up the screen
// and the player steers the marker 'W' on a fixed row to stay between them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/menu.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "textres/print_text.h"
#include "textres/reader.h"

// Texts: 50 the game menu (one item). At the marker: 142 pause (int score
// x 5), 143 the new delay (int, an unsigned value), 144 assist switched and
// then 145 (on) or 146 (off), 147 delay prompt in loop counts (calculator),
// 148 in milliseconds (PC), 149 width prompt. Game over: 150 at the marker,
// 151 at column 3, row 2, 152 the score (int) at column 11, row 3; 153 the
// question for a score below zero, 154 and 155 its answers.

namespace {

constexpr dos::key_code key_1 = dos::pc::key_for_char('1');
constexpr dos::key_code key_8 = dos::pc::key_for_char('8');
constexpr dos::key_code key_S = dos::pc::key_for_char('S');
constexpr dos::key_code key_L = dos::pc::key_for_char('L');
constexpr dos::key_code key_D = dos::pc::key_for_char('D');
constexpr dos::key_code key_Y = dos::pc::key_for_char('Y');
constexpr dos::key_code key_N = dos::pc::key_for_char('N');

constexpr int ring_size = 5;
constexpr std::int16_t start_left_edge = 8;
constexpr std::int16_t start_marker = 10;
constexpr std::int16_t start_width = 2;

// On the calculator the delay counts the iterations of an empty loop, which
// it runs about 100 times per millisecond; here it becomes a sleep of that
// length, so 24,500 iterations are 245 ms, the PC's pace.
constexpr std::uint16_t calculator_start_delay = 24500;
constexpr std::uint16_t calculator_delay_step = 100;
constexpr std::uint16_t calculator_loops_per_ms = 100;
constexpr std::uint16_t pc_start_delay = 245;  // milliseconds
constexpr std::uint16_t pc_delay_step = 1;

struct game {
    // For the whole call of track_game.
    std::int16_t screen_width;
    std::int16_t screen_height;
    std::int16_t marker_row;
    std::int16_t width;
    bool assist;
    std::uint16_t delay;
    // For one game.
    std::int16_t score;
    std::int16_t left_edge;
    std::int16_t x;
    std::int16_t previous_x;
    std::int16_t ring[ring_size];
    int step;
};

enum class step_end { go_on, crashed, left };

std::int16_t to16(int v) { return static_cast<std::int16_t>(v); }

// A cell of the track or the marker, clipped to the screen. The bottom-right
// cell is left out too: writing it scrolls the screen.
void put_cell(const game& g, int column, int row, char c) {
    if (column < 1 || column > g.screen_width || row < 1 || row > g.screen_height) return;
    if (column == g.screen_width && row == g.screen_height) return;
    dos::go_to(column, row);
    put_char(c);
}

// A message whose column lies off the screen starts at the nearest column.
void go_near(const game& g, int column, int row) {
    dos::go_to(std::clamp(column, 1, static_cast<int>(g.screen_width)), row);
}

// Text n (given `value` where it takes a number) at the marker. Messages
// stay on the marker row: one that with the `room` that follows it (typed
// digits, a second text) would run past the right edge starts further left.
void show_at_marker(const game& g, int column, std::uint16_t n, int room, std::int16_t value) {
    char line[100];
    const textres::text_arg arg(value);
    const auto length = static_cast<int>(
        textres::format_into(line, sizeof line, readtxt(n), std::span<const textres::text_arg>(&arg, 1)));
    go_near(g, std::min(column, g.screen_width - length - room + 1), g.marker_row);
    put_text(line);
}

void start_game(game& g) {
    dos::clear_screen();
    g.score = 0;
    g.left_edge = start_left_edge;
    g.x = g.previous_x = start_marker;
    std::fill(std::begin(g.ring), std::end(g.ring), start_left_edge);
    g.step = 0;
}

void pause(const game& g, int message_column) {
    put_cell(g, g.previous_x, g.marker_row, 'W');
    show_at_marker(g, message_column, 142, 0, to16(g.score * 5));
    waitforkey(keys::SHIFT, keys::F1, 0);
}

// Step 4. Messages go to the marker as it stood before the key. False when
// the key leaves the game.
bool act_on_key(game& g, dos::key_code key, int j) {
    const int message_column = g.x + g.width + 1;
    const std::uint16_t delay_step = CASIO ? calculator_delay_step : pc_delay_step;
    switch (key) {
    case keys::ESC:
    case keys::CANCEL:
        return false;
    case keys::LEFT:
        g.x = to16(g.x - 1);
        break;
    case keys::RIGHT:
        g.x = to16(g.x + 1);
        break;
    case keys::UP:
        g.delay = static_cast<std::uint16_t>(g.delay + delay_step);
        show_at_marker(g, message_column, 143, 0, static_cast<std::int16_t>(g.delay));
        break;
    case keys::DOWN:
        if (g.delay > (CASIO ? calculator_delay_step : 0)) g.delay = static_cast<std::uint16_t>(g.delay - delay_step);
        show_at_marker(g, message_column, 143, 0, static_cast<std::int16_t>(g.delay));
        break;
    case key_S:
        show_at_marker(g, message_column, CASIO ? 147 : 148, 5, 0);  // and up to 5 digits
        g.delay = static_cast<std::uint16_t>(number(65535, 5));
        break;
    case key_L: {
        show_at_marker(g, message_column, 149, 2, 0);  // and up to 2 digits
        const int width = static_cast<int>(number(99, 2));
        g.width = to16(width >= 2 && width <= g.screen_width - 2 ? width : start_width);
        if (g.assist) g.x = to16(g.ring[j] + 1);
        break;
    }
    case key_D:
        g.assist = !g.assist;
        {
            const std::uint16_t now = g.assist ? 145 : 146;  // a plain word: its length as stored
            show_at_marker(g, message_column, 144, static_cast<int>(std::strlen(readtxt(now))), 0);
            textres::print_text(now);
        }
        break;
    case keys::F1:
    case keys::SHIFT:
        pause(g, message_column);
        break;
    default:
        break;
    }
    return true;
}

step_end play_step(game& g) {
    // 1. The left edge moves by r - 1, r being 0, 1 or 2.
    const std::int32_t r = 3 * static_cast<std::int32_t>(dos::random_below(32768)) / 32768;
    g.left_edge = to16(g.left_edge + r - 1);
    if (g.left_edge == g.screen_width - g.width - 1) g.left_edge = to16(g.left_edge - 1);
    if (g.left_edge == 0) g.left_edge = 1;

    // 2. k: the row on the marker row once this step has scrolled; j: the
    // row that reaches it in the next step.
    g.ring[g.step] = g.left_edge;
    const int k = (g.step + 1) % ring_size;
    const int j = (g.step + 2) % ring_size;

    // 3. Assist pushes the marker off the edges of the row to come.
    if (g.assist) {
        const int e = g.ring[j];
        if (g.x == e) {
            g.x = to16(e + 1);
        } else if (g.x == e + g.width + 1) {
            g.x = to16(e + g.width);
        }
    }

    // 4.
    if (dos::key_waiting() && !act_on_key(g, dos::wait_key(), j)) return step_end::left;

    // 5. Writing the bottom-right cell scrolls the whole screen up a row.
    put_cell(g, g.previous_x, g.marker_row, ' ');
    dos::go_to(g.screen_width, g.screen_height);
    put_char(' ');
    put_cell(g, g.x, g.marker_row, 'W');
    put_cell(g, g.left_edge, g.screen_height, '|');
    put_cell(g, g.left_edge + g.width + 1, g.screen_height, '|');
    g.previous_x = g.x;

    // 6.
    const int e = g.ring[k];
    const int right = e + g.width + 1;
    if (e < g.x && g.x < right) {
        if (!g.assist) g.score = to16(g.score + 1);
    } else if (g.x == e || g.x == right) {
        return step_end::crashed;
    } else {
        g.score = to16(g.score - 1);
    }

    // 7. A sleep, never a busy loop.
    dos::delay_ms(CASIO ? g.delay / calculator_loops_per_ms : g.delay);

    // 8.
    g.step = (g.step + 1) % ring_size;
    return step_end::go_on;
}

// Text 151 from column 3 of row 2 on a blank ground: each row it takes is
// blanked from column 1 to the end of its widest line first, so that no
// track shows through the box.
void show_game_over_box(const game& g) {
    int rows = 1, widest = 0, line = 2;  // the first line starts at column 3
    for (const char* p = readtxt(151);; ++p) {
        if (*p == '\n' || *p == 0) {
            widest = std::max(widest, line);
            if (*p == 0) break;
            ++rows;
            line = 0;
        } else {
            ++line;
        }
    }
    for (int row = 2; row < 2 + rows; ++row)
        for (int column = 1; column <= widest; ++column) put_cell(g, column, row, ' ');
    dos::go_to(3, 2);
    textres::print_text(151);
}

void game_over(game& g) {
    go_near(g, g.x, g.marker_row);
    textres::print_text(150);
    show_game_over_box(g);
    g.score = to16(g.score * 5);
    dos::go_to(11, 3);
    textres::print_text(152, {g.score});
    if (g.score < 0) {
        dos::clear_screen();
        textres::print_text(153);
        const dos::key_code answer = waitforkey(key_Y, key_8, key_N);
        textres::print_text(answer == key_Y ? 154 : 155);
    }
    waitforkey(keys::ENTER, keys::EXE, 0);
}

void track_game() {
    const dos::text_info screen = dos::read_text_info();
    game g{};
    g.screen_width = screen.screenwidth;
    g.screen_height = screen.screenheight;
    g.marker_row = to16(g.screen_height - 4);
    g.width = start_width;
    g.assist = true;
    g.delay = CASIO ? calculator_start_delay : pc_start_delay;
    dos::randomize();
    for (;;) {
        start_game(g);
        step_end end = step_end::go_on;
        while (end == step_end::go_on) end = play_step(g);
        if (end == step_end::left) return;
        game_over(g);
    }
}

}  // namespace

void game_menu() {
    if (show_menu(1, readtxt(50)) == key_1) track_game();
}
