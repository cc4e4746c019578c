// strindex on the host, with faults injected at chosen points:
// - STRINDEX_SIGNAL_AT_WRITE="signal:writes" lets `writes` writes go
//   through, then raises `signal` just before the next one;
// - STRINDEX_KILL_AT_CALL=n lets n system calls that change a file or a
//   directory go through, then ends the program with SIGKILL before the
//   next one;
// - STRINDEX_SIGNAL_AT_CALL="signal:n" raises `signal` instead, a signal
//   the program may catch or hold;
// - STRINDEX_SWAP_AT_CALL=n does instead, before that call, what another
//   process could do meanwhile: renames STRINDEX_SWAP_TARGET (a host path)
//   to STRINDEX_SWAP_AWAY and puts in its place a symbolic link to
//   STRINDEX_SWAP_LINK_TO, or, when that is unset, a regular file holding
//   "other file";
// - STRINDEX_NO_UNNAMED_FILES=1 makes no unnamed new file, as on a file
//   system without them;
// - STRINDEX_CALL_LOG=path logs those calls, and STRINDEX_NO_EXCHANGE=1
//   makes names be exchanged by no call (call_trace.cpp).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/files.h"
#include "strindex/strindex.h"

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void kill_now() { ::raise(SIGKILL); }

int signal_at_call = 0;
void signal_now() { ::raise(signal_at_call); }

void swap_the_file() {
    const char* target = env("STRINDEX_SWAP_TARGET");
    if (::rename(target, env("STRINDEX_SWAP_AWAY")) != 0) return;
    const char* link_to = env("STRINDEX_SWAP_LINK_TO");
    if (*link_to != 0) {
        (void)::symlink(link_to, target);
        return;
    }
    const int fd = ::open(target, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        (void)!::write(fd, "other file", 10);
        ::close(fd);
    }
}

}  // namespace

int program_main(int argc, char** argv) {
    if (const char* spec = std::getenv("STRINDEX_SIGNAL_AT_WRITE")) {
        int signal = 0;
        long long writes = -1;
        if (std::sscanf(spec, "%d:%lld", &signal, &writes) == 2) {
            dos::faults::signal_at_write = signal;
            dos::faults::writes_before_signal = writes;
        }
    }
    if (const char* calls = std::getenv("STRINDEX_KILL_AT_CALL")) {
        dos::faults::calls_before_hook = std::atoll(calls);
        dos::faults::hook = kill_now;
    }
    if (const char* spec = std::getenv("STRINDEX_SIGNAL_AT_CALL")) {
        long long calls = -1;
        if (std::sscanf(spec, "%d:%lld", &signal_at_call, &calls) == 2) {
            dos::faults::calls_before_hook = calls;
            dos::faults::hook = signal_now;
        }
    }
    if (const char* calls = std::getenv("STRINDEX_SWAP_AT_CALL")) {
        dos::faults::calls_before_hook = std::atoll(calls);
        dos::faults::hook = swap_the_file;
    }
    dos::faults::no_unnamed_files = std::strcmp(env("STRINDEX_NO_UNNAMED_FILES"), "1") == 0;
    return strindex_main(argc, argv);
}
