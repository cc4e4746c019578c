// The two routines that both screens of explorer use: the full path of a
// match, and running a program in place of explorer.
#include <algorithm>
#include <cstring>

#include "console/input.h"
#include "console/output.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

void returnfindpath(const char* path, char* findpath, std::size_t size, const dos::find_record& ff) {
    if (size == 0) return;
    // A slash separates directories as a backslash does, as the file
    // search takes it. One at the very start is the root: "\\x.txt" is not
    // the x.txt of the current directory.
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    std::size_t l = std::strlen(path);
    if (l > 0) --l;
    while (l > 0 && !separator(path[l])) --l;
    // The directory part (none when no separator was met) and the name,
    // cut to what `size` holds with the terminator.
    const std::size_t directory = !separator(path[l]) ? 0 : std::min(l + 1, size - 1);
    std::size_t name = 0;
    while (name < sizeof ff.name && ff.name[name] != 0) ++name;
    name = std::min(name, size - 1 - directory);
    std::memcpy(findpath, path, directory);
    std::memcpy(findpath + directory, ff.name, name);
    findpath[directory + name] = 0;
}

void execute(const char* pathp) {
    put_text("\n");
    print("Executing...%s", pathp);
    const char* const args[] = {pathp, nullptr};
    if (dos::replace_program(pathp, args) != 0) {
        // On a line of its own, not run on after the name.
        put_text("\n");
        report_error("ERROR");
        anykey();
    }
}
