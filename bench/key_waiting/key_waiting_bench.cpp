// How cheap "is a key waiting?" is on the host backend, measured in one run
// on a pseudo-terminal, beside a plain poll() of the same terminal.
//
// Prints figures only; it never passes or fails on time.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/pty_console.h"
#include "bench/timing.h"
#include "platform/dos.h"
#include "platform/host/terminal_control.h"

namespace {

using bench::drain;
using bench::now_seconds;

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
    const int master = bench::console_on_pty("key_waiting_bench", report);
    if (master < 0) return 1;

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
