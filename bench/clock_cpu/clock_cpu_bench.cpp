// How much processor time kavril's clock takes while it is shown, measured
// on a pseudo-terminal of 21 x 8 for a few seconds, beside the literal loop
// that redraws the time without pause. Also counts the different times the
// terminal showed, so that a clock that saves time by standing still would
// be seen.
//
// Usage: clock_cpu_bench [--quick] [--corrupt] [seconds]
//   --quick    half a second for each clock
//   --corrupt  reports kavril's clock as standing still, so the check must fail
// Every clock must move on with the host's time (it starts at the host's
// local time, as nothing sets it here) and show at least ten different
// times a second, not many more than the hundredths that passed; the exit
// status is 1, naming what was wrong, when one does not. The processor
// time is a figure only: it never decides the exit status.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
    std::string first, last;  // the first and last time row seen
};

// Watches row 5 of `t` for `seconds`, measuring the program's processor time.
figure measure(e2e::pty_terminal& t, double seconds) {
    figure f;
    std::set<std::string> shown;
    t.wait_for([] { return false; }, 300);  // settle
    const double cpu_start = cpu_seconds(t.pid());
    const double start = wall_seconds();
    f.first = t.row(5);
    t.wait_for([&] {
        f.last = t.row(5);
        shown.insert(f.last);
        return wall_seconds() - start >= seconds;
    }, static_cast<int>(seconds * 1000) + 1000);
    f.seconds = wall_seconds() - start;
    f.cpu_percent = 100.0 * (cpu_seconds(t.pid()) - cpu_start) / f.seconds;
    f.times_shown = shown.size();
    return f;
}

// "Time HH:MM:SS.hh" as hundredths since midnight; -1 when it is not one.
long hundredths_of(const std::string& row) {
    int h = 0, m = 0, s = 0, c = 0;
    if (std::sscanf(row.c_str(), "Time %2d:%2d:%2d.%2d", &h, &m, &s, &c) != 4) return -1;
    return ((h * 60L + m) * 60 + s) * 100 + c;
}

long host_hundredths_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return ((local.tm_hour * 60L + local.tm_min) * 60 + local.tm_sec) * 100 + ts.tv_nsec / 10000000;
}

constexpr long hundredths_per_day = 24L * 60 * 60 * 100;

// What is wrong with a clock's figure, or "" when nothing is.
std::string fault_of(const figure& f, long host_at_end) {
    const long first = hundredths_of(f.first), last = hundredths_of(f.last);
    if (first < 0 || last < 0) return "row 5 did not show a time: \"" + f.first + "\" ... \"" + f.last + "\"";
    const long passed = static_cast<long>(f.seconds * 100);
    const long advanced = (last - first + hundredths_per_day) % hundredths_per_day;
    char text[200];
    if (advanced < passed / 2 || advanced > passed + 100) {
        std::snprintf(text, sizeof text, "the clock moved on %.2f s in %.2f s (%s to %s)", advanced / 100.0, f.seconds,
                      f.first.c_str(), f.last.c_str());
        return text;
    }
    const long off = (host_at_end - last + hundredths_per_day) % hundredths_per_day;
    if (off > 200 && off < hundredths_per_day - 200) {
        std::snprintf(text, sizeof text, "the clock shows %s, %.2f s away from the host's local time", f.last.c_str(),
                      off / 100.0);
        return text;
    }
    const auto least = static_cast<std::size_t>(f.seconds * 10);
    // At most one time per hundredth, with room for the terminal reading
    // out a few frames drawn before the watch began.
    const long most = passed + 20;
    if (f.times_shown < (least > 2 ? least : 2) || f.times_shown > static_cast<std::size_t>(most)) {
        std::snprintf(text, sizeof text, "%zu different times shown in %.2f s (expected %zu to %ld)", f.times_shown,
                      f.seconds, least > 2 ? least : 2, most);
        return text;
    }
    return "";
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
    double seconds = 3.0;
    bool corrupt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) seconds = 0.5;
        else if (std::strcmp(argv[i], "--corrupt") == 0) corrupt = true;
        else if (std::atof(argv[i]) > 0) seconds = std::atof(argv[i]);
        else {
            std::fprintf(stderr, "Usage: clock_cpu_bench [--quick] [--corrupt] [seconds]\n");
            return 2;
        }
    }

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
    figure clock = measure(kavril, seconds);
    const long kavril_host_end = host_hundredths_now();
    kavril.key(VTERM_KEY_ESCAPE);  // back to the menu, and out
    kavril.wait_for([&] { return kavril.row(1).find("Key codes") != std::string::npos; });
    kavril.key(VTERM_KEY_ESCAPE);
    if (corrupt) {  // a clock that stood still
        clock.last = clock.first;
        clock.times_shown = 1;
    }

    e2e::pty_terminal literal(CLOCK_LITERAL, options({}));
    if (!literal.wait_for([&] { return literal.row(5).rfind("Time ", 0) == 0; })) {
        std::fprintf(stderr, "the literal loop did not start\n");
        return 1;
    }
    const figure busy = measure(literal, seconds);
    const long literal_host_end = host_hundredths_now();
    literal.key(VTERM_KEY_ESCAPE);

    std::printf("The clock shown on a 21 x 8 pseudo-terminal (goal: at most 5 %% of one core)\n");
    report("kavril's clock", clock);
    report("literal loop, no pause", busy);
    kavril.wait_exit(2000);
    literal.wait_exit(2000);

    int status = 0;
    const struct {
        const char* what;
        const figure& f;
        long host_end;
    } clocks[] = {{"kavril's clock", clock, kavril_host_end}, {"the literal loop", busy, literal_host_end}};
    for (const auto& [what, f, host_end] : clocks) {
        const std::string fault = fault_of(f, host_end);
        if (fault.empty()) continue;
        std::fprintf(stderr, "WRONG: %s: %s\n", what, fault.c_str());
        status = 1;
    }
    return status;
}
