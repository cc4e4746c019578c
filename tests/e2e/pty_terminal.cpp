/*
 * Runs a program on a pseudo-terminal and plays the terminal at the other end, so that tests can
 * press keys and look at the screen. The constructor forks the program onto the slave side.
 * Program output read from the master goes into a libvterm emulator, and the bytes that emulator
 * produces for keys and replies go back through the master. Nothing runs in the background: output
 * is read and the program's end noticed only while `pump` runs, which the `wait_for` family calls
 * repeatedly. Screen queries therefore show the state as of the last pump.
 */
#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/common/glyphs.h"

namespace e2e {
namespace {

// Close-on-exec keeps these ends out of the program. The copies that dup2 puts on 0 to 2 lack the
// flag and survive exec.
void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

using clock = std::chrono::steady_clock;

// Never negative, since poll would take a negative timeout as "wait for ever". Less than a full
// millisecond counts as 0.
int ms_left(clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// Everything the child needs is set up before the fork: terminal size, modes, pipes and argument
// strings. The parent keeps its own slave descriptor open, so the terminal's modes can still be
// read after the program has ended.
pty_terminal::pty_terminal(const std::string& program, const pty_options& options)
    : rows_(options.rows), columns_(options.columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(columns_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // With a full input queue, a write then fails with EAGAIN, on which `write_master` pumps
    // output instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // NOFLSH stops the line discipline from discarding queued input and output when a signal key
    // such as Ctrl-C is typed.
    if (options.keep_output_on_signal_keys) {
        termios modes{};
        tcgetattr(slave_, &modes);
        modes.c_lflag |= NOFLSH;
        tcsetattr(slave_, TCSANOW, &modes);
    }
    // Taken after the NOFLSH change and before the fork, so it is exactly what the program finds
    // at its start.
    tcgetattr(slave_, &original_modes_);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &pty_terminal::output_callback, this);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table rather than a copy, so the table has to be a member
    // that lives as long as the emulator.
    callbacks_.settermprop = &pty_terminal::settermprop;
    callbacks_.bell = &pty_terminal::bell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (options.stdin_from_pipe) make_pipe(in_pipe);
    if (options.stdout_to_pipe) make_pipe(out_pipe);
    if (options.stderr_to_pipe) make_pipe(err_pipe);

    std::vector<std::string> arg_strings{program};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The order matters: only a session leader without a controlling terminal can acquire one,
        // and signal keys and SIGWINCH reach the program through it.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(options.stdin_from_pipe ? in_pipe[0] : slave_, 0);
        dup2(options.stdout_to_pipe ? out_pipe[1] : slave_, 1);
        dup2(options.stderr_to_pipe ? err_pipe[1] : slave_, 2);
        // Comes after the dup2 calls, so that the program really starts without a descriptor 0.
        if (options.stdin_closed) close(0);
        signal(SIGPIPE, SIG_DFL);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // signal tests must not leave core files
        if (options.file_size_limit > 0) {
            const rlimit size{options.file_size_limit, options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        // Groups go before the user: once setuid has given up root, the process may no longer
        // change them. Status 126 marks a failed setup, 127 a failed exec.
        if (options.gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.gid)) != 0)) _exit(126);
        if (options.uid >= 0 && setuid(static_cast<uid_t>(options.uid)) != 0) _exit(126);
        // A blocked-signal mask survives both fork and exec, so the test runner's mask would
        // otherwise be passed on.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        unsetenv("KAVRIL_SCREEN");
        unsetenv("LINES");
        unsetenv("COLUMNS");
        // A UTF-8 locale, whatever the tests run under; a test may set another.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", "C.UTF-8", 1);
        setenv("TERM", options.term.c_str(), 1);
        // The emulated PC, whoever runs the tests: a program under test never
        // reaches the real ports, memory or the host's clock.
        setenv("KAVRIL_EMULATE_HARDWARE", "1", 1);
        // Applied after the defaults above, so a test can override them. "A=b=c" splits at the
        // first '=' and sets A to "b=c"; a bare "A" removes the variable.
        for (const std::string& e : options.env) {
            const std::size_t eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : arg_strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit rather than exit, so the child neither runs the test runner's exit handlers nor
        // flushes its copied stdio buffers.
        _exit(127);
    }
    if (options.stdin_from_pipe) {
        close(in_pipe[0]);
        stdin_pipe_ = in_pipe[1];
        std::size_t done = 0;
        while (done < options.stdin_bytes.size()) {
            const ssize_t n = write(stdin_pipe_, options.stdin_bytes.data() + done, options.stdin_bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // Closing the last write end is what gives the program end of file after the bytes.
        close(stdin_pipe_);
        stdin_pipe_ = -1;
    }
    if (options.stdout_to_pipe) {
        // While the parent held a write end, its own reads from the pipe would never see end of
        // file.
        close(out_pipe[1]);
        stdout_pipe_ = out_pipe[0];
    }
    if (options.stderr_to_pipe) {
        close(err_pipe[1]);
        stderr_pipe_ = err_pipe[0];
    }
}

// A program still running is killed, then waited for with blocking so that no zombie remains.
pty_terminal::~pty_terminal() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    for (int fd : {master_, slave_, stdin_pipe_, stdout_pipe_, stderr_pipe_})
        if (fd >= 0) close(fd);
    if (vt_ != nullptr) vterm_free(vt_);
}

// Receives every byte the emulator wants to send. While `capture_` is set, the bytes are kept for
// inspection and the program sees nothing of them.
void pty_terminal::output_callback(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<pty_terminal*>(user);
    if (self->capture_)
        self->captured_.append(s, len);
    else
        self->write_master(std::string_view(s, len));
}

int pty_terminal::settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<pty_terminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean != 0;
    return 1;
}

int pty_terminal::bell(void* user) {
    ++static_cast<pty_terminal*>(user)->bells_;
    return 1;
}

// Partial writes continue with the remainder. An error other than EAGAIN or EINTR drops the rest
// without a report.
void pty_terminal::write_master(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pump(1);  // let the program read before writing more
        } else {
            return;
        }
    }
}

// The emulator picks the bytes according to the modes the program has set, so the same key can
// arrive as different sequences.
void pty_terminal::key(VTermKey k, VTermModifier mods) { vterm_keyboard_key(vt_, k, mods); }

void pty_terminal::unichar(char32_t c, VTermModifier mods) { vterm_keyboard_unichar(vt_, c, mods); }

void pty_terminal::type(std::string_view ascii) {
    // The cast keeps a byte above 0x7F from being sign-extended into a huge code point.
    for (char c : ascii) unichar(static_cast<unsigned char>(c));
}

void pty_terminal::send(std::string_view bytes) { write_master(bytes); }

// Collects the status at most once. After that `ended_` blocks further waits, as the pid may then
// belong to another process.
void pty_terminal::reap(bool block) {
    if (ended_ || pid_ <= 0) return;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
        ended_ = true;
        status_ = status;
    }
}

// Does one round: waits up to `timeout_ms` for output, reads at most 4096 bytes from each ready
// descriptor, then checks whether the program has ended.
void pty_terminal::pump(int timeout_ms) {
    pollfd fds[3];
    int n = 0;
    fds[n++] = {master_, POLLIN, 0};
    if (stdout_pipe_ >= 0) fds[n++] = {stdout_pipe_, POLLIN, 0};
    if (stderr_pipe_ >= 0) fds[n++] = {stderr_pipe_, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), timeout_ms) > 0) {
        char buffer[4096];
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            // A finished pipe is closed and set to -1, which leaves it out of later polls;
            // otherwise its hang-up would wake every poll at once. The master stays open.
            if (got <= 0) {
                if (fds[i].fd == stdout_pipe_) {
                    close(stdout_pipe_);
                    stdout_pipe_ = -1;
                } else if (fds[i].fd == stderr_pipe_) {
                    close(stderr_pipe_);
                    stderr_pipe_ = -1;
                }
                continue;
            }
            const std::string_view data(buffer, static_cast<std::size_t>(got));
            if (fds[i].fd == master_) {
                raw_.append(data);
                vterm_input_write(vt_, data.data(), data.size());
            } else if (fds[i].fd == stdout_pipe_) {
                out_.append(data);
            } else {
                err_.append(data);
            }
        }
    }
    reap(false);
}

// The condition is tested before the clock, so it is checked even with a timeout of 0 and once
// more after the last pump. Slices of at most 10 ms are needed because a program's exit need not
// wake poll.
bool pty_terminal::wait_for(const std::function<bool()>& condition, int timeout_ms) {
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (condition()) return true;
        const int left = ms_left(deadline);
        if (left == 0) return false;
        pump(std::min(left, 10));
    }
}

bool pty_terminal::wait_for_text(std::string_view text, int timeout_ms) {
    return wait_for([&] { return screen_text().find(text) != std::string::npos; }, timeout_ms);
}

bool pty_terminal::wait_for_row(int r, std::string_view text, int timeout_ms) {
    return wait_for([&] { return row(r) == text; }, timeout_ms);
}

bool pty_terminal::wait_exit(int timeout_ms) {
    // The program's last output is read before its end is reported.
    const bool ended = wait_for([&] { return ended_; }, timeout_ms);
    // The exit can be noticed while output is still queued. Five rounds without waiting fetch up
    // to 5 * 4096 = 20480 bytes more per descriptor.
    if (ended)
        for (int i = 0; i < 5; ++i) pump(0);
    return ended;
}

// Rows count from 1, libvterm's from 0. An empty cell reads as a space, combining characters
// follow their base, and a character two cells wide skips its second cell.
std::string pty_terminal::row(int r) const {
    std::string text;
    VTermPos pos{r - 1, 0};
    for (pos.col = 0; pos.col < columns_; ++pos.col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, pos, &cell);
        const std::uint32_t c = cell.chars[0];
        dos::append_utf8(text, c == 0 ? U' ' : c);
        for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) dos::append_utf8(text, cell.chars[i]);
        if (cell.width > 1) pos.col += cell.width - 1;
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Column and row count from 1. A colour is its palette index, or -1 if it is the terminal's
// default or not an indexed colour.
pty_terminal::colours pty_terminal::cell_colours(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    const auto number = [](const VTermColor& c, bool is_default) {
        return is_default || !VTERM_COLOR_IS_INDEXED(&c) ? -1 : c.indexed.idx;
    };
    return {number(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)), number(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)),
            cell.attrs.bold != 0};
}

// Blank rows stay as empty lines, so line n is always row n.
std::string pty_terminal::screen_text() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) all += '\n';
        all += row(r);
    }
    return all;
}

int pty_terminal::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int pty_terminal::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// Finds the mode by pressing Up with the output captured: ESC O A in application mode, ESC [ A
// otherwise.
bool pty_terminal::application_cursor_keys() {
    capture_ = true;
    captured_.clear();
    vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
    capture_ = false;
    return captured_ == "\x1bOA";
}

// The same probe with keypad 1, which gives ESC O q only in application mode.
bool pty_terminal::application_keypad() {
    capture_ = true;
    captured_.clear();
    vterm_keyboard_key(vt_, VTERM_KEY_KP_1, VTERM_MOD_NONE);
    capture_ = false;
    return captured_ == "\x1bOq";
}

void pty_terminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // The emulator changes size before the kernel does, so what the program redraws on SIGWINCH
    // meets a screen of the new size.
    vterm_set_size(vt_, rows, columns);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void pty_terminal::signal_program(int sig) {
    // A collected pid may be in use by another process, so nothing is sent after the end.
    if (!ended_) kill(pid_, sig);
}

bool pty_terminal::exited() const { return ended_ && WIFEXITED(status_); }

// -1 covers both a program still running and one killed by a signal; `term_signal` tells the
// latter, with 0 for none.
int pty_terminal::exit_status() const { return exited() ? WEXITSTATUS(status_) : -1; }

int pty_terminal::term_signal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

termios pty_terminal::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

void pty_terminal::set_modes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

// Acts on the emulator as if the program had written the bytes, but they are not added to `raw_`.
void pty_terminal::feed_terminal(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

// 'T' is a process stopped by a signal, 't' one stopped by a tracer. An ended program or an
// unreadable stat file counts as not stopped.
bool pty_terminal::stopped() const {
    if (ended_) return false;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (f == nullptr) return false;
    char line[512] = {};
    const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const char* close = std::strrchr(line, ')');
    return n > 0 && close != nullptr && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

// Status flags belong to the open file description, which the program's descriptors share with
// `slave_` through fork and dup2. An O_NONBLOCK set by the program therefore shows here; the same
// holds for `owner`.
int pty_terminal::file_flags() const { return fcntl(slave_, F_GETFL); }

int pty_terminal::owner() const { return fcntl(slave_, F_GETOWN); }

key_input vterm_key(VTermKey k, VTermModifier mods) {
    key_input in;
    in.how = key_input::kind::key;
    in.key = k;
    in.mods = mods;
    return in;
}

key_input vterm_function(int n, VTermModifier mods) {
    return vterm_key(static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n), mods);
}

key_input vterm_char(char32_t c, VTermModifier mods) {
    key_input in;
    in.how = key_input::kind::unichar;
    in.character = c;
    in.mods = mods;
    return in;
}

key_input raw_bytes(std::string bytes) {
    key_input in;
    in.bytes = std::move(bytes);
    return in;
}

// Keys and characters go through the emulator's encoding, while raw bytes reach the terminal
// unchanged.
void send(pty_terminal& t, const key_input& k) {
    switch (k.how) {
    case key_input::kind::key: t.key(k.key, k.mods); break;
    case key_input::kind::unichar: t.unichar(k.character, k.mods); break;
    case key_input::kind::bytes: t.send(k.bytes); break;
    }
}

}  // namespace e2e
