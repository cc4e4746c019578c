// What the file services offer besides platform/dos.h: the last-resort
// clean-up of rewrites in progress, and the faults that tests inject
// (with the hook of fault_hook.h).
#pragma once

#include <csignal>

#include "platform/common/fault_hook.h"

namespace dos::files {

// Gives up every rewrite still in progress, as file_abandon_replacement
// does: a new file not yet in place is removed, a file being rewritten in
// place gets its original bytes back. Async-signal-safe, so that the
// handler of a fatal signal can call it before the program ends.
void abandon_all_replacements();

}  // namespace dos::files

namespace dos::faults {
// A signal raised just before a file write: `signal_at_write` is the signal,
// `writes_before_signal` the number of writes that go through first (-1: no
// signal). Only tests set them, to end a program at a chosen point.
extern int signal_at_write;
extern long long writes_before_signal;

// No unnamed new files (O_TMPFILE), as on a file system without them.
extern bool no_unnamed_files;
}  // namespace dos::faults
