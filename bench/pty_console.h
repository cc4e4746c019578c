// The host console started on a fresh 80 x 25 pseudo-terminal, as a user
// runs a program, for benchmarks that print their figures elsewhere.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/host/terminal_control.h"

namespace bench {

// Reads away what the console wrote to the terminal.
inline void drain(int master) {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
}

// Puts standard input, output and error on a new pseudo-terminal and starts
// the console there as `program`. Returns the terminal's (non-blocking)
// master side, or -1 when it cannot; failures are told on `report`.
inline int console_on_pty(const char* program, int report) {
    int master = -1;
    int slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        return -1;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(slave);
    setenv("TERM", "xterm-256color", 0);
    unsetenv("KAVRIL_SCREEN");
    if (!dos::host::terminal_start(program)) {
        dprintf(report, "the console could not start on the pseudo-terminal\n");
        return -1;
    }
    dos::console_flush();
    drain(master);
    return master;
}

}  // namespace bench
