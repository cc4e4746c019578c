// How much processor time kavril's clock takes while it is shown, measured
// on a pseudo-terminal of 21 x 8 for a few seconds, beside the literal loop
// that redraws the time without pause. Also counts the different times the
// terminal showed, so that a clock that saves time by standing still would
// be seen.
//
// Usage: clock_cpu_bench [seconds]. Prints figures only; it never passes or
// fails on time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/pty_terminal.h"

namespace {

// Processor time the process has used so far, in seconds (user and system).
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stoull(field);
        if (k == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double wall_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct figure {
    double cpu_percent = -1;
    std::size_t times_shown = 0;
    double seconds = 0;
};

// Watches row 5 of `t` for `seconds`, measuring the program's processor time.
figure measure(e2e::pty_terminal& t, double seconds) {
    figure f;
    std::set<std::string> shown;
    t.wait_for([] { return false; }, 300);  // settle
    const double cpu_start = cpu_seconds(t.pid());
    const double start = wall_seconds();
    t.wait_for([&] {
        shown.insert(t.row(5));
        return wall_seconds() - start >= seconds;
    }, static_cast<int>(seconds * 1000) + 1000);
    f.seconds = wall_seconds() - start;
    f.cpu_percent = 100.0 * (cpu_seconds(t.pid()) - cpu_start) / f.seconds;
    f.times_shown = shown.size();
    return f;
}

e2e::pty_options options(std::vector<std::string> args) {
    e2e::pty_options o = e2e::sized(21, 8);
    o.args = std::move(args);
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return o;
}

void report(const char* what, const figure& f) {
    std::printf("%-28s %6.1f %% of one core   %4zu different times shown in %.1f s\n", what, f.cpu_percent,
                f.times_shown, f.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    e2e::pty_terminal kavril(KAVRIL_PROGRAM, options({"0", "nosplash"}));
    if (!kavril.wait_for_text("Key codes")) {
        std::fprintf(stderr, "kavril's menu did not appear:\n%s\n", kavril.screen_text().c_str());
        return 1;
    }
    kavril.type("3");
    if (!kavril.wait_for([&] { return kavril.row(5).rfind("Time ", 0) == 0; })) {
        std::fprintf(stderr, "the clock did not appear:\n%s\n", kavril.screen_text().c_str());
        return 1;
    }
    const figure clock = measure(kavril, seconds);
    kavril.key(VTERM_KEY_ESCAPE);  // back to the menu, and out
    kavril.wait_for([&] { return kavril.row(1).find("Key codes") != std::string::npos; });
    kavril.key(VTERM_KEY_ESCAPE);

    e2e::pty_terminal literal(CLOCK_LITERAL, options({}));
    if (!literal.wait_for([&] { return literal.row(5).rfind("Time ", 0) == 0; })) {
        std::fprintf(stderr, "the literal loop did not start\n");
        return 1;
    }
    const figure busy = measure(literal, seconds);
    literal.key(VTERM_KEY_ESCAPE);

    std::printf("The clock shown on a 21 x 8 pseudo-terminal (goal: at most 5 %% of one core)\n");
    report("kavril's clock", clock);
    report("literal loop, no pause", busy);
    kavril.wait_exit(2000);
    literal.wait_exit(2000);
    return 0;
}
