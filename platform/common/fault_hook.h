// The hook through which tests stop or disturb the file services at a
// chosen system call.
#pragma once

namespace dos::faults {
// A hook run just before a system call of the file services that changes a
// file or a directory (a write, a sync, a truncation, a creation, a link, a
// rename, a removal): `calls_before_hook` such calls go through first (-1:
// never). Only tests set it, to end a rewrite or change its directory at
// every point in turn.
extern long long calls_before_hook;
extern void (*hook)();
// Counts one such call and runs the hook when its turn has come.
void checkpoint();
}  // namespace dos::faults
