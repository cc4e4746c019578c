#include "platform/host/render_ticker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/host/terminal_control.h"

namespace dos::host {

std::atomic<bool> render_due{false};

namespace {

constexpr long render_interval_ns = 50'000'000;  // half the 100 ms a user may wait

// Set from the first write after a render was raised until the next one:
// later writes need no wake-up, the coming render shows them.
std::atomic<bool> written{false};
int wake_pipe[2] = {-1, -1};
int resize_fd = -1;  // the terminal's, taken before the thread starts
bool started = false;
bool failed = false;

void raise_render() {
    render_due.store(true, std::memory_order_relaxed);
    dos::detail::key_hint.store(true, std::memory_order_relaxed);
}

void sleep_interval() {
    timespec pause{0, render_interval_ns};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void* ticker(void*) {
    for (;;) {
        pollfd p[2] = {{wake_pipe[0], POLLIN, 0}, {resize_fd, POLLIN, 0}};
        const int ready = poll(p, p[1].fd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) return nullptr;
        if (ready <= 0) continue;
        if (p[0].revents != 0) {
            char drained[16];
            while (read(wake_pipe[0], drained, sizeof drained) > 0) {
            }
            sleep_interval();
            written.store(false, std::memory_order_relaxed);
            raise_render();
        } else if (p[1].revents != 0) {
            // The size changed: the program's thread redraws and drains the
            // resize pipe; until then it is looked at once an interval.
            raise_render();
            sleep_interval();
        }
    }
}

bool start() {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    resize_fd = terminal_resize_fd();
    // The thread takes no signal: they stay the program thread's.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    pthread_t thread;
    const bool ok = pthread_create(&thread, nullptr, ticker, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (!ok) return false;
    pthread_detach(thread);
    return true;
}

}  // namespace

void screen_written() {
    if (written.load(std::memory_order_relaxed) || written.exchange(true, std::memory_order_relaxed)) return;
    if (!started && !failed) {
        started = start();
        failed = !started;
    }
    if (!started) return;
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &wake, 1);  // a full pipe is awake already
}

}  // namespace dos::host
