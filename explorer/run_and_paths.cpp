// The two routines that both screens of explorer use: the full path of a
// match, and running a program in place of explorer.
#include <cstdio>
#include <cstring>

#include "console/input.h"
#include "console/output.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

void returnfindpath(const char* path, char* findpath, std::size_t size, const dos::find_record& ff) {
    if (size == 0) return;
    // Only a backslash separates directories; one at the very start does
    // not count, as the walk stops at position 0.
    std::size_t l = std::strlen(path);
    if (l > 0) --l;
    while (l > 0 && path[l] != '\\') --l;
    if (l == 0) {
        std::snprintf(findpath, size, "%s", ff.name);
        return;
    }
    std::snprintf(findpath, size, "%.*s%s", static_cast<int>(l + 1), path, ff.name);
}

void execute(const char* pathp) {
    put_text("\n");
    print("Executing...%s", pathp);
    const char* const args[] = {pathp, nullptr};
    if (dos::replace_program(pathp, args) != 0) {
        report_error("ERROR");
        anykey();
    }
}
