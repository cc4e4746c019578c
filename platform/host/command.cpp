// One command line through the interpreter, its output on the console as
// it arrives.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/common/drives.h"
#include "platform/common/last_error.h"
#include "platform/dos.h"
#include "platform/host/command_output.h"
#include "platform/host/terminal.h"

extern char** environ;

namespace dos {
namespace {

constexpr key_code ctrl_c = 0x2E03;
constexpr key_code ctrl_break = 0x0000;

bool executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// COMSPEC as a host path or as a DOS path; the POSIX shell without it.
bool find_interpreter(std::string& interpreter) {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec == nullptr || *comspec == 0) {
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

struct output_pipe {
    int fd = -1;
    stream to = stream::out;
    host::utf8_to_cp437 decoder;
};

void show(output_pipe& p, const char* bytes, std::size_t count) {
    std::string converted;
    if (count == 0) p.decoder.finish(converted);
    else p.decoder.feed(bytes, count, converted);
    if (converted.empty()) return;
    console_write(p.to, converted.data(), converted.size());
    console_flush();
}

// Reads what one pipe has; false once it has ended.
bool drain(output_pipe& p) {
    char buffer[4096];
    const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
        show(p, nullptr, 0);
        ::close(p.fd);
        p.fd = -1;
        return false;
    }
    show(p, buffer, static_cast<std::size_t>(n));
    return true;
}

// The command has no keyboard (its input is /dev/null), but Ctrl+C or
// Ctrl+Break stops it, as on DOS: first politely, then for good.
void watch_keys(pid_t group, int& interrupts) {
    while (key_waiting()) {
        const key_code k = wait_key();
        if (k != ctrl_c && k != ctrl_break) continue;
        ::kill(-group, interrupts++ == 0 ? SIGINT : SIGKILL);
    }
}

bool spawn(const std::string& interpreter, const char* line, int out_fd, int err_fd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);

    // Its own process group (so that an interrupt reaches all of it),
    // default signal handling and no blocked signals, whatever ours are.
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
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::string program = interpreter;
    std::string dash_c = "-c";
    std::string text = line;
    char* argv[] = {program.data(), dash_c.data(), text.data(), nullptr};
    const int result = ::posix_spawn(&pid, interpreter.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) detail::fail(result);
    return result == 0;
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
    if (!find_interpreter(interpreter)) return -1;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return detail::fail(errno);
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(out[0]);
        ::close(out[1]);
        return detail::fail(error);
    }
    pid_t pid = -1;
    const bool started = spawn(interpreter, line, out[1], err[1], pid);
    ::close(out[1]);
    ::close(err[1]);
    if (!started) {
        ::close(out[0]);
        ::close(err[0]);
        return -1;
    }

    // While the command runs, Ctrl-C is a key that stops it, not the end
    // of the toolkit.
    struct interrupt_as_key_while_running {
        interrupt_as_key_while_running() { host::terminal_interrupt_as_key(true); }
        ~interrupt_as_key_while_running() { host::terminal_interrupt_as_key(false); }
    } interrupt_guard;

    output_pipe pipes[2];
    pipes[0].fd = out[0];
    pipes[1].fd = err[0];
    pipes[1].to = stream::err;
    int interrupts = 0;
    int wait_status = 0;
    bool exited = false;
    while (pipes[0].fd >= 0 || pipes[1].fd >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (auto& p : pipes)
            if (p.fd >= 0) fds[count++] = {p.fd, POLLIN, 0};
        // Once the interpreter has ended, a program it left running in the
        // background must not keep the console: take what is there and stop.
        const int ready = ::poll(fds, count, exited ? 0 : 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0 && exited) break;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            for (auto& p : pipes)
                if (p.fd == fds[i].fd) drain(p);
        }
        watch_keys(pid, interrupts);
        if (!exited) {
            const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
            exited = done == pid;
        }
    }
    for (auto& p : pipes)
        if (p.fd >= 0) {
            show(p, nullptr, 0);
            ::close(p.fd);
        }
    while (!exited) {
        const pid_t done = ::waitpid(pid, &wait_status, 0);
        if (done == pid) exited = true;
        else if (errno != EINTR) return detail::fail(errno);
    }
    return exit_status(wait_status);
}

}  // namespace dos
