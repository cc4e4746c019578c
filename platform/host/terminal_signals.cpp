#include "platform/host/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/common/files.h"
#include "platform/dos.h"

namespace dos::host {

volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t repaint_pending = 0;
volatile std::sig_atomic_t interrupt_as_key = 0;
std::atomic<bool> interrupt_pending{false};

namespace {

terminal_restore armed_state;
volatile std::sig_atomic_t armed = 0;

// The signals whose default action ends the program, besides the real-time
// ones (SIGRTMIN to SIGRTMAX, known only when running).
// SIGIO (SIGPOLL) is the key hint's.
constexpr std::array<int, 21> fixed_fatal_signals = {
    SIGTERM,   SIGINT,  SIGHUP, SIGQUIT, SIGPIPE,   SIGABRT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};

// What was installed before ours, by signal number, so that a fault still
// reaches a previous handler (a sanitizer's report).
constexpr int max_signal = 65;
std::array<struct sigaction, max_signal> previous{};

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void restore_if_armed() {
    if (armed) {
        armed = 0;
        restore_terminal(armed_state, true);
    }
}

int resize_pipe[2] = {-1, -1};

void wake_key_wait() {
    if (resize_pipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t n = write(resize_pipe[1], &wake, 1);  // full pipe: already awake
    }
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (sig == SIGINT && interrupt_as_key) {
        interrupt_pending.store(true);
        dos::detail::key_hint.store(true, std::memory_order_relaxed);
        return;
    }
    // A file grown past the size limit: the write that did it fails (EFBIG)
    // and is reported as a failed write. Only a SIGXFSZ sent by another
    // process ends the program.
    if (sig == SIGXFSZ && info != nullptr && info->si_pid == getpid()) return;
    files::abandon_all_replacements();
    restore_if_armed();
    if (sig == SIGINT) _exit(130);
    const bool fault = is_fault(sig) && info != nullptr && info->si_code > 0;
    if (fault && sig < max_signal) {
        // Returning runs the faulting instruction again, now under the previous action.
        sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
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

volatile std::sig_atomic_t stopping = 0;

// Taken again after a stop: modes, input signals, the screen's modes, and
// a repaint of the whole screen.
void take_terminal_again() {
    retake_terminal(armed_state);
    repaint_pending = 1;
    dos::detail::key_hint.store(true, std::memory_order_relaxed);
    wake_key_wait();
}

// Ctrl-Z where it is a signal, or SIGTSTP from another process: the
// terminal is given back, the program stops, and once it runs again it
// takes the terminal again (also when the stop was not allowed, in a
// process group that no shell controls).
void on_stop(int sig) {
    const int saved_errno = errno;
    stopping = 1;
    if (armed) restore_terminal(armed_state, true);
    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(sig, &stop, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);  // stops here
    sigprocmask(SIG_BLOCK, &set, nullptr);
    sigaction(sig, &ours, nullptr);
    stopping = 0;
    if (armed) take_terminal_again();
    errno = saved_errno;
}

// Continued after a stop that was not ours (SIGSTOP, a background read or
// write): the shell may have set the terminal back meanwhile.
void on_continue(int) {
    const int saved_errno = errno;
    if (armed && !stopping) take_terminal_again();
    errno = saved_errno;
}

void on_input(int) { dos::detail::key_hint.store(true, std::memory_order_relaxed); }

void on_resize(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    wake_key_wait();
    errno = saved_errno;
}

// Installs `handler` for `sig` unless the caller ignores it (nohup, a
// shell's background job), which stays ignored.
void catch_signal(int sig, const struct sigaction& handler) {
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    if (sig < max_signal) previous[static_cast<std::size_t>(sig)] = before;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) return;
    sigaction(sig, &handler, nullptr);
}

}  // namespace

void install_terminal_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    struct sigaction fatal {};
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_SIGINFO;
    fatal.sa_sigaction = on_fatal_signal;
    for (int sig : fixed_fatal_signals) catch_signal(sig, fatal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < max_signal; ++sig) catch_signal(sig, fatal);

    // Installed before the terminal library starts, which then keeps its
    // own stop handler out (it would take the terminal back even on the
    // way out, and without the keypad mode).
    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    stop.sa_handler = on_stop;
    catch_signal(SIGTSTP, stop);
    struct sigaction resume {};
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    resume.sa_handler = on_continue;
    sigaction(SIGCONT, &resume, nullptr);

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

void hold_signals(sigset_t& saved) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
}

void release_signals(const sigset_t& saved) { sigprocmask(SIG_SETMASK, &saved, nullptr); }

int resize_signal_fd() { return resize_pipe[0]; }

void drain_resize_signal() {
    char buffer[64];
    if (resize_pipe[0] >= 0)
        while (read(resize_pipe[0], buffer, sizeof buffer) > 0) {
        }
}

void arm_terminal_restore(const terminal_restore& r) {
    armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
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

void retake_terminal(const terminal_restore& r) {
    if (r.input_raw_saved) tcsetattr(r.input_fd, TCSANOW, &r.input_raw);
    if (r.input_async) {
        fcntl(r.input_fd, F_SETOWN, getpid());
        fcntl(r.input_fd, F_SETFL, r.input_flags | O_ASYNC);
    }
    if (r.enter_length > 0) write_fully(r.output_fd, r.enter, r.enter_length);
}

void write_fully(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A terminal left non-blocking: wait until it takes more, but
            // not forever (a fatal signal's restore writes here too).
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0) continue;
            return;
        }
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

}  // namespace dos::host
