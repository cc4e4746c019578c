// How soon text that a program writes shows on the terminal while the
// program computes and only checks for keys, never waiting for one: the
// console promises within 100 ms. On a pseudo-terminal, a reader thread
// takes what the console sends and notes when each text arrives; the
// program's thread writes a text, then computes, checking for a key between
// short stretches of work, until the text has shown.
//
// Prints the median and the worst delay. Fails when a text does not show
// within 2 s or shows other than written, or when the median delay breaks
// the promise (every text late: the render waits too long, not a moment's
// load); the worst is told against the promise but not judged.
//
//   render_latency_bench [texts] [--quick] [--corrupt]
//     --quick    10 texts, for the result checks
//     --corrupt  waits for a text other than the one written, so that the
//                check must fail
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_console.h"
#include "bench/timing.h"
#include "platform/dos.h"
#include "platform/host/terminal_control.h"

namespace {

using bench::now_seconds;

// What the terminal was sent, as it comes, for the program's thread to search.
class terminal_reader {
public:
    explicit terminal_reader(int master) : master_(master), thread_([this] { run(); }) {}
    ~terminal_reader() {
        stop_ = true;
        thread_.join();
    }
    // The time `text` was first seen in what arrived since the last call, or 0.
    double seen_at(const std::string& text) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t at = received_.find(text);
        if (at == std::string::npos) return 0;
        const double when = arrival_[at + text.size() - 1];
        received_.erase(0, at + text.size());
        arrival_.erase(arrival_.begin(), arrival_.begin() + static_cast<long>(at + text.size()));
        return when;
    }

private:
    void run() {
        char buffer[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            const double when = now_seconds();
            const std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer, static_cast<std::size_t>(n));
            arrival_.insert(arrival_.end(), static_cast<std::size_t>(n), when);
        }
    }
    int master_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::vector<double> arrival_;
    std::thread thread_;
};

// Text i: six letters, each different from text i - 1's letter in its place
// and from its neighbours, so that the console sends all six as they are.
std::string text_number(int i) {
    std::string text;
    for (int j = 0; j < 6; ++j) text += static_cast<char>('A' + (i + j) % 26);
    return text;
}

// A stretch of work between two key checks (about 10 microseconds).
unsigned long work(unsigned long x) {
    for (int i = 0; i < 4000; ++i) x = x * 6364136223846793005UL + 1442695040888963407UL;
    return x;
}

}  // namespace

int main(int argc, char** argv) {
    int texts = 100;
    bool corrupt = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            texts = 10;
        } else if (std::strcmp(argv[i], "--corrupt") == 0) {
            corrupt = true;
        } else {
            texts = std::atoi(argv[i]);
        }
    }
    if (texts < 1) texts = 1;

    // The figures go to the real standard output; the console gets a pseudo-terminal.
    const int report = dup(STDOUT_FILENO);
    const int master = bench::console_on_pty("render_latency_bench", report);
    if (master < 0) return 1;

    std::vector<double> delays;
    int wrong = 0;
    volatile unsigned long x = 1;  // the work's result, kept so that it is done
    {
        terminal_reader reader(master);
        for (int i = 0; i < texts && wrong == 0; ++i) {
            const std::string text = text_number(i);
            const std::string awaited = corrupt && i == texts / 2 ? text_number(i + 1) : text;
            dos::go_to(10, 5 + i % 10);
            const double written = now_seconds();
            dos::console_write(dos::stream::out, text.data(), text.size());
            double seen = 0;
            while (seen == 0 && now_seconds() - written < 2.0) {
                x = work(x);
                (void)dos::key_waiting();
                seen = reader.seen_at(awaited);
            }
            if (seen == 0) {
                dprintf(report, "WRONG: text %d (%s) did not show within 2 s\n", i + 1, awaited.c_str());
                ++wrong;
            } else {
                delays.push_back(seen - written);
            }
        }
        dos::host::terminal_finish();
    }
    bench::drain(master);

    std::sort(delays.begin(), delays.end());
    const double median_ms = delays.empty() ? 0 : delays[delays.size() / 2] * 1e3;
    const double worst_ms = delays.empty() ? 0 : delays.back() * 1e3;
    dprintf(report, "text written during a computation that checks for keys, until it shows (%zu texts)\n",
            delays.size());
    dprintf(report, "  median %6.1f ms, worst %6.1f ms\n", median_ms, worst_ms);
    dprintf(report, "  promise: within 100 ms; the worst %s\n", worst_ms <= 100 ? "kept it" : "did NOT keep it");
    if (!delays.empty() && median_ms > 100) {
        dprintf(report, "WRONG: the median delay breaks the 100 ms promise\n");
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}
