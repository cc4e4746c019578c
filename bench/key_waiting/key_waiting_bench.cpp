// How cheap "is a key waiting?" is on the host backend, measured in one run
// on a pseudo-terminal, beside a plain poll() of the same terminal.
//
// Prints figures; it never passes or fails on time, but fails when a key
// is reported while none was typed, or a typed key is not noticed or not
// read back as the key it was.
//
//   key_waiting_bench [calls] [--quick] [--corrupt]
//     --quick    a short run (10 million idle calls) for the result checks
//     --corrupt  types a different key than the one expected, so that the
//                check must fail
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    long long hint_calls = 3'000'000'000LL;
    long long poll_calls = 2'000'000;
    bool corrupt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            hint_calls = 10'000'000;
            poll_calls = 100'000;
        } else if (std::strcmp(argv[i], "--corrupt") == 0) {
            corrupt = true;
        } else {
            hint_calls = std::atoll(argv[i]);
        }
    }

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
    // A key typed during the loop is noticed and read back as that key.
    const char key = corrupt ? 'j' : 'k';
    [[maybe_unused]] const ssize_t sent = write(master, &key, 1);
    const double typed = now_seconds();
    long long checks = 0;
    while (!dos::key_waiting() && now_seconds() - typed < 2.0) ++checks;
    const double noticed_us = (now_seconds() - typed) * 1e6;
    const bool noticed = dos::key_waiting();
    const int code = noticed ? dos::wait_key() : 0;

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
            noticed ? "noticed" : "NOT noticed", noticed_us, checks);

    // The figures above are only worth reading if the answers were right.
    int wrong = 0;
    const auto check = [&](bool ok, const char* what) {
        if (!ok) {
            dprintf(report, "WRONG: %s\n", what);
            ++wrong;
        }
    };
    check(hinted.yes == 0, "key_waiting() reported a key while none was typed (idle)");
    check(confirmed.yes == 0, "key_waiting() reported a key while none was typed (hint raised)");
    check(polled.yes == 0, "poll() saw input while none was typed");
    check(noticed, "the typed key was not noticed within 2 s");
    check(!noticed || code == 0x256B, "the typed key 'k' was not read back as 0x256B");
    return wrong == 0 ? 0 : 1;
}
