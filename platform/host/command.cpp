// One command line through the interpreter, on a terminal of its own.
//
// The command runs in a session of its own on a pseudo-terminal: what the
// user types reaches it there (echoed and edited by the terminal's line
// discipline, as in any shell), what it writes comes back into the
// console's screen as it arrives, and whatever it does to its terminal
// (modes, escape sequences, opening /dev/tty) never reaches the real one.
// Its error stream is a pipe of its own, shown on the console's error
// stream.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/drives.h"
#include "platform/common/glyphs.h"
#include "platform/common/last_error.h"
#include "platform/dos.h"
#include "platform/host/command_input.h"
#include "platform/host/command_output.h"
#include "platform/host/terminal.h"

extern char** environ;

namespace dos {
namespace {

constexpr key_code ctrl_c = 0x2E03;
constexpr key_code ctrl_break = 0x0000;

// How often the loop looks at the keyboard when nothing wakes it (a key
// press usually does, through its signal).
constexpr int idle_wait_ms = 20;
// The screen is brought up to date at most this often while output pours in.
constexpr long render_interval_ms = 30;
// Once the interpreter has ended, what it left in its terminal is still
// shown; a program it left running cannot keep the console beyond this.
constexpr long drain_after_exit_ms = 250;
constexpr int drain_quiet_ms = 20;

bool executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// COMSPEC as a host path or as a DOS path; the POSIX shell without it
// (`posix_shell` then).
bool find_interpreter(std::string& interpreter, bool& posix_shell) {
    const char* comspec = std::getenv("COMSPEC");
    posix_shell = comspec == nullptr || *comspec == 0;
    if (posix_shell) {
        interpreter = "/bin/sh";
        return true;
    }
    if (comspec[0] == '/' && executable_file(comspec)) {
        interpreter = comspec;
        return true;
    }
    std::string host;
    if (drives::to_host(comspec, host) && executable_file(host)) {
        interpreter = host;
        return true;
    }
    detail::fail(ENOENT);
    return false;
}

long now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec) * 1000L + ts.tv_nsec / 1000000L;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The command's terminal: the master side stays here, the slave is what
// the command gets as its standard input and output.
struct command_terminal {
    int master = -1;  // the keys go in here
    int reader = -1;  // a copy that the output is read from, closed when it ends
    // Our own hold on the slave until the interpreter has ended: without it
    // the master reads as ended before the command has opened its side.
    int slave = -1;
    std::string slave_name;
    char erase = 0x7F;
};

bool open_terminal(command_terminal& t) {
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.master < 0) return false;
    char name[128];
    if (::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0 || ::ptsname_r(t.master, name, sizeof name) != 0) {
        close_fd(t.master);
        return false;
    }
    t.slave_name = name;
    const int slave = t.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close_fd(t.master);
        return false;
    }
    // A terminal in its usual line mode, except: line ends go out as the
    // console takes them (it returns the carriage itself), no flow control
    // (Ctrl-S would freeze the output for good), and no keys that stop the
    // command or make it dump core.
    termios modes{};
    if (::tcgetattr(slave, &modes) == 0) {
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        modes.c_cc[VSUSP] = _POSIX_VDISABLE;
        modes.c_cc[VQUIT] = _POSIX_VDISABLE;
        ::tcsetattr(slave, TCSANOW, &modes);
        t.erase = static_cast<char>(modes.c_cc[VERASE]);
    }
    // As big as the console's window, so that programs lay out for it.
    const text_info window = read_text_info();
    winsize size{};
    size.ws_col = window.winright;
    size.ws_row = window.winbottom;
    ::ioctl(slave, TIOCSWINSZ, &size);
    ::fcntl(t.master, F_SETFL, ::fcntl(t.master, F_GETFL) | O_NONBLOCK);
    t.reader = ::fcntl(t.master, F_DUPFD_CLOEXEC, 0);
    if (t.reader < 0) {
        close_fd(t.slave);
        close_fd(t.master);
        return false;
    }
    return true;
}

// Our environment, with a terminal type that promises nothing: the console
// shows what a command writes, byte by byte, and knows no escape sequences.
std::vector<char*> command_environment(std::string& term) {
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
    term = "TERM=dumb";
    env.push_back(term.data());
    env.push_back(nullptr);
    return env;
}

// On DOS a command that changes the directory changes it for the program
// that ran it, and the prompt shows the new one. The POSIX shell runs the
// line and reports where it ended up on descriptor 3 as it exits, after
// `exit` too. The line follows the trap on the script's first line, not
// through eval, so that the shell's messages read as for the line alone
// ("sh: 1: nosuchcmd: not found"); its commands inherit descriptor 3, a
// pipe that kavril reads only once the shell has ended.
constexpr const char* directory_reporting_prefix = "trap 'pwd -P >&3' EXIT; ";
constexpr int directory_fd = 3;

// The typed line is code page 437, as every text of the programs; the host's
// shell and file names speak UTF-8, so its characters above ASCII go over as
// their glyphs ("echo é" echoes é rather than a stray byte).
std::string host_text(const char* line) {
    std::string out;
    for (const char* p = line; *p != 0; ++p) {
        const auto byte = static_cast<std::uint8_t>(*p);
        if (byte < 0x80) out += *p;
        else append_utf8(out, cp437_glyph(byte));
    }
    return out;
}

bool spawn(const std::string& interpreter, const char* line, const command_terminal& t, int err_fd, int directory_pipe,
           pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the new session without O_NOCTTY: it becomes the session's
    // controlling terminal, so Ctrl-C and /dev/tty mean this terminal.
    posix_spawn_file_actions_addopen(&actions, 0, t.slave_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    if (directory_pipe >= 0) posix_spawn_file_actions_adddup2(&actions, directory_pipe, directory_fd);

    // Default signal handling and no blocked signals, whatever ours are.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    std::string program = interpreter;
    std::string dash_c = "-c";
    std::string text = line;
    std::string script = directory_reporting_prefix + text;
    std::string name = "sh";  // $0, the name in the shell's messages
    char* plain[] = {program.data(), dash_c.data(), text.data(), nullptr};
    char* reporting[] = {program.data(), dash_c.data(), script.data(), name.data(), nullptr};
    char** argv = directory_pipe >= 0 ? reporting : plain;
    std::string term;
    std::vector<char*> env = command_environment(term);
    const int result = ::posix_spawn(&pid, interpreter.c_str(), &actions, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) detail::fail(result);
    return result == 0;
}

// One source of the command's output and the stream it is shown on.
struct output_source {
    int fd = -1;
    stream to = stream::out;
    host::utf8_to_cp437 decoder;
};

void show(output_source& p, const char* bytes, std::size_t count) {
    std::string converted;
    if (count == 0) p.decoder.finish(converted);
    else p.decoder.feed(bytes, count, converted);
    if (!converted.empty()) console_write(p.to, converted.data(), converted.size());
}

// Reads what one source has now (a bounded amount, so that the keyboard is
// looked at in between); false once it has ended.
bool drain(output_source& p) {
    char buffer[4096];
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            show(p, buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        // End of the pipe, or EIO: nobody holds the terminal's slave any more.
        show(p, nullptr, 0);
        close_fd(p.fd);
        return false;
    }
    return true;
}

struct running_command {
    pid_t pid = -1;
    command_terminal terminal;
    int interrupts = 0;
};

// Ctrl+C or Ctrl+Break interrupts the command the way a terminal does: its
// interrupt character goes in, and the terminal sends SIGINT to what runs in
// the foreground (a program that took the terminal raw gets the character
// as a key instead). A second one ends the whole session for good.
void interrupt(running_command& c) {
    const pid_t foreground = ::tcgetpgrp(c.terminal.master);
    if (c.interrupts++ == 0) {
        termios modes{};
        if (::tcgetattr(c.terminal.master, &modes) == 0 && (modes.c_lflag & ISIG) != 0 &&
            modes.c_cc[VINTR] != _POSIX_VDISABLE) {
            const char intr = static_cast<char>(modes.c_cc[VINTR]);
            if (::write(c.terminal.master, &intr, 1) == 1) return;
        }
        if (foreground > 0) ::kill(-foreground, SIGINT);
        else ::kill(-c.pid, SIGINT);
        return;
    }
    if (foreground > 0 && foreground != c.pid) ::kill(-foreground, SIGKILL);
    ::kill(-c.pid, SIGKILL);
}

// Every other key is typed into the command's terminal.
void pass_keys(running_command& c) {
    std::string typed;
    while (key_waiting()) {
        const key_code k = wait_key();
        if (k == ctrl_c || k == ctrl_break) {
            if (!typed.empty()) (void)!::write(c.terminal.master, typed.data(), typed.size());
            typed.clear();
            interrupt(c);
            continue;
        }
        host::command_input_for_key(k, c.terminal.erase, typed);
    }
    // What the terminal cannot take now is dropped, as a full keyboard
    // buffer drops keys.
    if (!typed.empty()) (void)!::write(c.terminal.master, typed.data(), typed.size());
}

// Takes on the directory the shell reported, if it did.
void follow_directory(int fd) {
    char path[4096];
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, path + got, sizeof path - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (got == sizeof path - 1) return;  // not a path this system has
    }
    if (got < 2 || path[got - 1] != '\n' || path[0] != '/') return;
    path[got - 1] = '\0';
    (void)::chdir(path);
}

int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

}  // namespace

int run_command(const char* line) {
    if (line == nullptr) return detail::fail(EINVAL);
    std::string interpreter;
    bool posix_shell = false;
    if (!find_interpreter(interpreter, posix_shell)) return -1;
    running_command c;
    if (!open_terminal(c.terminal)) return detail::fail(errno);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        close_fd(c.terminal.reader);
        close_fd(c.terminal.slave);
        close_fd(c.terminal.master);
        return detail::fail(error);
    }
    int directory[2] = {-1, -1};
    if (posix_shell && ::pipe2(directory, O_CLOEXEC | O_NONBLOCK) != 0) directory[0] = directory[1] = -1;
    const std::string host_line = host_text(line);
    const bool started = spawn(interpreter, host_line.c_str(), c.terminal, err[1], directory[1], c.pid);
    ::close(err[1]);
    close_fd(directory[1]);
    if (!started) {
        close_fd(directory[0]);
        ::close(err[0]);
        close_fd(c.terminal.reader);
        close_fd(c.terminal.slave);
        close_fd(c.terminal.master);
        return -1;
    }
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);

    // While the command runs, Ctrl-C is a key that stops it, not the end
    // of the toolkit.
    struct interrupt_as_key_while_running {
        interrupt_as_key_while_running() { host::terminal_interrupt_as_key(true); }
        ~interrupt_as_key_while_running() { host::terminal_interrupt_as_key(false); }
    } interrupt_guard;

    output_source sources[2];
    sources[0].fd = c.terminal.reader;
    sources[1].fd = err[0];
    sources[1].to = stream::err;

    int wait_status = 0;
    bool exited = false;
    long exited_at = 0;
    long rendered_at = 0;
    for (;;) {
        pollfd fds[2];
        nfds_t count = 0;
        for (auto& p : sources)
            if (p.fd >= 0) fds[count++] = {p.fd, POLLIN, 0};
        const int ready = count > 0 ? ::poll(fds, count, exited ? drain_quiet_ms : idle_wait_ms)
                                    : (exited ? 0 : ::poll(nullptr, 0, idle_wait_ms));
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            for (auto& p : sources)
                if (p.fd == fds[i].fd) drain(p);
        }
        if (now_ms() - rendered_at >= render_interval_ms) {
            console_flush();
            rendered_at = now_ms();
        }
        if (!exited) pass_keys(c);  // once it has ended, keys are kavril's again
        if (!exited) {
            const pid_t done = ::waitpid(c.pid, &wait_status, WNOHANG);
            if (done == c.pid) {
                exited = true;
                exited_at = now_ms();
                close_fd(c.terminal.slave);  // the master now ends once nothing else holds it
            }
            continue;
        }
        if (ready == 0 || count == 0 || now_ms() - exited_at >= drain_after_exit_ms) break;
    }
    for (auto& p : sources)
        if (p.fd >= 0) {
            show(p, nullptr, 0);
            close_fd(p.fd);
        }
    // Closing the terminal hangs it up: a program the interpreter left
    // running there gets SIGHUP, and no more of the console.
    close_fd(c.terminal.slave);
    close_fd(c.terminal.master);
    while (!exited) {
        const pid_t done = ::waitpid(c.pid, &wait_status, 0);
        if (done == c.pid) exited = true;
        else if (errno != EINTR) {
            close_fd(directory[0]);
            return detail::fail(errno);
        }
    }
    if (directory[0] >= 0) {
        if (WIFEXITED(wait_status)) follow_directory(directory[0]);
        close_fd(directory[0]);
    }
    // The next prompt starts on a line of its own.
    if (read_text_info().curx != 1) console_write(stream::out, "\n", 1);
    console_flush();
    return exit_status(wait_status);
}

}  // namespace dos
