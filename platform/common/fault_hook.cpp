/*
 * Counts checkpoints down to a single run of the hook.
 */
#include "platform/common/fault_hook.h"

namespace dos {

long long faults::calls_before_hook = -1;
void (*faults::hook)() = nullptr;

void faults::checkpoint() {
    // From 2, the third call fires, with the count already -1, so nested checkpoints pass.
    if (calls_before_hook >= 0 && calls_before_hook-- == 0 && hook != nullptr) hook();
}

}  // namespace dos
