// A signal at any moment of a hand-over between kavril and explorer, in
// either direction, ends the program with the terminal as it was found:
// while the programs replace each other no default action of a signal may
// end the process with the terminal still in the programs' modes.
#include <gtest/gtest.h>
#include <signal.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;

std::string directory_of(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return {};
    const std::string r = resolved;
    return r.substr(0, r.rfind('/'));
}

pty_options options(const std::string& drive_c) {
    pty_options o = e2e::sized(21, 8);
    o.args = {"0", "nosplash"};
    o.env = {"ASAN_OPTIONS=detect_leaks=0", "KAVRIL_EMULATE_HARDWARE=1", "KAVRIL_DRIVE_C=" + drive_c,
             "KAVRIL_DRIVE_K=" + directory_of(INSTALLED_KAVRIL)};
    return o;
}

bool at_main_menu(pty_terminal& t) {
    return t.wait_for([&] { return t.row(1).find("Key codes") != std::string::npos; });
}

// Runs the terminal for `ms` milliseconds (or until the program ends).
void pass_time(pty_terminal& t, int ms) {
    if (ms > 0) t.wait_for([] { return false; }, ms);
}

enum class direction { to_explorer, back_to_kavril };

// One try: the hand-over is started by its key, and `sig` follows after
// `delay_ms`. Whatever the process image was then, the terminal comes back.
void signal_during_hand_over(const std::string& drive_c, direction way, int sig, int delay_ms) {
    pty_terminal t(INSTALLED_KAVRIL, options(drive_c));
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    if (way == direction::back_to_kavril) {
        t.unichar('B');
        ASSERT_TRUE(t.wait_for([&] { return t.row(1).find("A  C:\\") == 0; })) << t.screen_text();
        t.unichar('q', VTERM_MOD_ALT);  // the calculator's cancel key: no wait for a lone Esc
    } else {
        t.unichar('B');
    }
    pass_time(t, delay_ms);
    t.signal_program(sig);
    ASSERT_TRUE(t.wait_exit()) << t.screen_text();
    SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delay_ms) + " ms");
    e2e::expect_terminal_as_found(t);
}

TEST(explorer_hand_over_signals, every_signal_at_any_moment_of_a_hand_over_leaves_the_terminal_restored) {
    char name[] = "/tmp/hand-over-signals-XXXXXX";
    const std::string drive_c = ::mkdtemp(name);
    std::system(("touch '" + drive_c + "/A.EXE'").c_str());
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, 12);
    // Bounded: a few tries of each signal in each direction, at random moments.
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 24 && !HasFailure(); ++i) {
        const direction way = i % 2 == 0 ? direction::to_explorer : direction::back_to_kavril;
        signal_during_hand_over(drive_c, way, signals[(i / 2) % 3], delay(random));
    }
    std::system(("rm -rf '" + drive_c + "'").c_str());
}

}  // namespace
