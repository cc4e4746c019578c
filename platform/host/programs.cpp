// Program replacement, the environment and the current directory on the
// host.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/drives.h"
#include "platform/common/last_error.h"
#include "platform/dos.h"
#include "platform/host/hand_over.h"
#include "platform/host/terminal.h"
#include "platform/host/terminal_signals.h"

extern char** environ;

namespace dos {
namespace {

// As DOS does: the name as given, then with ".COM", then ".EXE" when it has
// no extension; no search path. Only regular files that may be executed.
bool find_program(const char* path, std::string& host, int& error) {
    const char* last_part = path;
    for (const char* p = path; *p != 0; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last_part = p + 1;
    const bool has_extension = std::strchr(last_part, '.') != nullptr;
    error = ENOENT;
    for (const char* suffix : {"", ".COM", ".EXE"}) {
        if (has_extension && *suffix != 0) break;
        const std::string candidate = std::string(path) + suffix;
        std::string translated;
        if (!drives::to_host(candidate.c_str(), translated)) {
            if (error != EACCES) error = error_code();
            continue;
        }
        struct stat info {};
        if (::stat(translated.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::access(translated.c_str(), X_OK) != 0) {
            error = EACCES;
            continue;
        }
        host = translated;
        return true;
    }
    return false;
}

}  // namespace

int replace_program(const char* path, const char* const argv[]) {
    if (path == nullptr || *path == 0) return detail::fail(ENOENT);
    std::string host;
    int error = 0;
    if (!find_program(path, host, error)) return detail::fail(error);
    // argv[0] becomes the host path, which is what a host program expects
    // there; our own programs take their DOS path from the executable.
    std::vector<char*> args;
    args.push_back(host.data());
    if (argv != nullptr && argv[0] != nullptr)
        for (int i = 1; argv[i] != nullptr; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    // To one of our own programs the terminal passes with its screen and
    // modes, so no signal may end the process until the next program's
    // handlers can give the terminal back: signals stay held across execve
    // and that program releases them.
    sigset_t before;
    host::hold_signals(before);
    const bool kept = host::hand_over_terminal(host, before);
    if (!kept) {
        host::release_signals(before);
        host::terminal_suspend();
    }
    ::execve(host.c_str(), args.data(), environ);
    error = errno;
    if (kept) host::take_back_terminal();
    host::terminal_resume();
    if (kept) host::release_signals(before);
    return detail::fail(error);
}

int add_environment(const char* entry) {
    const char* equals = entry != nullptr ? std::strchr(entry, '=') : nullptr;
    if (equals == nullptr || equals == entry) return detail::fail(EINVAL);
    const std::string name(entry, equals);
    if (::setenv(name.c_str(), equals + 1, 1) != 0) return detail::fail(errno);
    return 0;
}

int current_directory(char* buffer, std::size_t size) {
    char host[PATH_MAX];
    if (::getcwd(host, sizeof host) == nullptr) return detail::fail(errno == ERANGE ? ENAMETOOLONG : errno);
    return drives::to_dos(host, buffer, size) ? 0 : -1;
}

}  // namespace dos
