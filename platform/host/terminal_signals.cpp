#include "platform/host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/dos.h"

namespace dos::host {

volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t interrupt_as_key = 0;
std::atomic<bool> interrupt_pending{false};

namespace {

terminal_restore armed_state;
volatile std::sig_atomic_t armed = 0;

// The signals that end a program, with what was installed before ours, so
// that a fault still reaches a previous handler (a sanitizer's report).
constexpr std::array<int, 9> fatal_signals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGABRT, SIGBUS, SIGFPE, SIGPIPE};
std::array<struct sigaction, fatal_signals.size()> previous{};

void restore_if_armed() {
    if (armed) {
        armed = 0;
        restore_terminal(armed_state, true);
    }
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (sig == SIGINT && interrupt_as_key) {
        interrupt_pending.store(true);
        dos::detail::key_hint.store(true, std::memory_order_relaxed);
        return;
    }
    restore_if_armed();
    if (sig == SIGINT) _exit(130);
    std::size_t i = 0;
    while (i < fatal_signals.size() && fatal_signals[i] != sig) ++i;
    const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) && info != nullptr && info->si_code > 0;
    if (fault && i < fatal_signals.size()) {
        // Returning runs the faulting instruction again, now under the previous action.
        sigaction(sig, &previous[i], nullptr);
        errno = saved_errno;
        return;
    }
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    errno = saved_errno;
}

void on_input(int) { dos::detail::key_hint.store(true, std::memory_order_relaxed); }

int resize_pipe[2] = {-1, -1};

void on_resize(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    if (resize_pipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t n = write(resize_pipe[1], &wake, 1);  // full pipe: already awake
    }
    errno = saved_errno;
}

}  // namespace

void install_terminal_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sa.sa_sigaction = on_fatal_signal;
    for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
        sigaction(fatal_signals[i], nullptr, &previous[i]);
        // A signal that the caller ignores (nohup, a shell's background job) stays ignored.
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
        sigaction(fatal_signals[i], &sa, nullptr);
    }

    struct sigaction hint {};
    sigemptyset(&hint.sa_mask);
    hint.sa_flags = SA_RESTART;
    hint.sa_handler = on_input;
    sigaction(SIGIO, &hint, nullptr);

    if (pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) resize_pipe[0] = resize_pipe[1] = -1;
    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    resize.sa_handler = on_resize;
    sigaction(SIGWINCH, &resize, nullptr);
}

int resize_signal_fd() { return resize_pipe[0]; }

void drain_resize_signal() {
    char buffer[64];
    if (resize_pipe[0] >= 0)
        while (read(resize_pipe[0], buffer, sizeof buffer) > 0) {
        }
}

void arm_terminal_restore(const terminal_restore& r) {
    armed = 0;
    armed_state = r;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    armed = 1;
}

void disarm_terminal_restore() { armed = 0; }

void restore_terminal(const terminal_restore& r, bool write_reset) {
    if (write_reset && r.reset_length > 0) write_fully(r.output_fd, r.reset, r.reset_length);
    if (r.output_modes_saved) tcsetattr(r.output_fd, TCSANOW, &r.output_modes);
    if (r.input_modes_saved) tcsetattr(r.input_fd, TCSANOW, &r.input_modes);
    if (r.input_async) {
        fcntl(r.input_fd, F_SETFL, r.input_flags);
        fcntl(r.input_fd, F_SETOWN, r.input_owner);
    }
}

void write_fully(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

}  // namespace dos::host
