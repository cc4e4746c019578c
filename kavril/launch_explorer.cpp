// The hand-over to explorer: kavril replaces itself with it, passing its
// own path (to come back to), the drive range and, for the file
// operations, a third argument.
#include <cstdio>

#include "kavril/kavril.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/reader.h"

// Texts: 17 the file name of explorer, beside kavril (never shown).
void launch_explorer(const char* progpath, const char* mode) {
    // As long as a text file's path may be: a host directory is often
    // deeper than the 128 characters a DOS path can take.
    char path[256];
    const int length = std::snprintf(path, sizeof path, "%s%s", launchpath, readtxt(17));
    dos::file_close(handletxt);
    handletxt = -1;
    // A path that does not fit is not cut to some other program's name.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) dos::exit_program(1);
    const char* const args[] = {path, progpath, drive_range, mode, nullptr};
    dos::replace_program(path, args);
    dos::exit_program(1);
}
