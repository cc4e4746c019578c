// How cheap "is a key waiting?" is on the host backend, measured in one run
// on a pseudo-terminal, beside a plain poll() of the same terminal.
//
// Prints figures only; it never passes or fails on time.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/host/terminal_control.h"

namespace {

double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void drain(int master) {
    char buffer[4096];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
}

struct figure {
    double calls_per_second;
    double ns_per_call;
    long long yes;
};

template <typename F>
figure measure(long long calls, F&& call) {
    long long yes = 0;
    const double start = now_seconds();
    for (long long i = 0; i < calls; ++i)
        if (call()) ++yes;
    const double seconds = now_seconds() - start;
    return {static_cast<double>(calls) / seconds, seconds * 1e9 / static_cast<double>(calls), yes};
}

}  // namespace

int main(int argc, char** argv) {
    const long long hint_calls = argc > 1 ? std::atoll(argv[1]) : 3'000'000'000LL;
    const long long poll_calls = 2'000'000;

    // The figures go to the real standard output; the console gets a pseudo-terminal.
    const int report = dup(STDOUT_FILENO);
    int master = -1;
    int slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        return 1;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(slave);
    setenv("TERM", "xterm-256color", 0);
    unsetenv("KAVRIL_SCREEN");
    if (!dos::host::terminal_start("key_waiting_bench")) {
        dprintf(report, "the console could not start on the pseudo-terminal\n");
        return 1;
    }
    dos::console_flush();
    drain(master);

    const figure hinted = measure(hint_calls, [] { return dos::key_waiting(); });
    const figure polled = measure(poll_calls, [] {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    });
    // The worst case: the hint raised on every call, so each one checks for real.
    const figure confirmed = measure(poll_calls, [] {
        dos::detail::key_hint.store(true, std::memory_order_relaxed);
        return dos::key_waiting();
    });
    // A key typed during the loop is noticed.
    const char key = 'k';
    [[maybe_unused]] const ssize_t sent = write(master, &key, 1);
    const double typed = now_seconds();
    long long checks = 0;
    while (!dos::key_waiting() && now_seconds() - typed < 2.0) ++checks;
    const double noticed_us = (now_seconds() - typed) * 1e6;
    const bool got = dos::key_waiting() && dos::wait_key() == 0x256B;

    drain(master);
    dos::host::terminal_finish();
    drain(master);

    dprintf(report, "dos::key_waiting() on a pseudo-terminal, no key typed\n");
    dprintf(report, "  key_waiting(), idle:          %14.0f calls/s  %8.2f ns/call  (%lld calls)\n",
            hinted.calls_per_second, hinted.ns_per_call, hint_calls);
    dprintf(report, "  key_waiting(), hint raised:   %14.0f calls/s  %8.2f ns/call\n", confirmed.calls_per_second,
            confirmed.ns_per_call);
    dprintf(report, "  poll(stdin, 0):               %14.0f calls/s  %8.2f ns/call\n", polled.calls_per_second,
            polled.ns_per_call);
    dprintf(report, "  goal: 1e9 calls/s idle; %s\n", hinted.calls_per_second >= 1e9 ? "met" : "NOT met");
    dprintf(report, "a key typed during the loop: %s after %.0f us (%lld checks)\n",
            got ? "noticed" : "NOT noticed", noticed_us, checks);
    return 0;
}
