// The terminal layer's holding of signals across a hand-over, for the
// services built without the terminal: every signal held, then the old
// mask back.
#include <signal.h>

#include "platform/host/terminal_signals.h"

namespace dos::host {
void hold_signals(sigset_t& saved) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
}
void release_signals(const sigset_t& saved) { sigprocmask(SIG_SETMASK, &saved, nullptr); }
}  // namespace dos::host
