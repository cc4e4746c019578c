/*
 * Holds one host directory for each of 26 drive letters and translates paths both ways through
 * that table. set() stores roots in canonical form, because the drive of a host path is found by
 * comparing text prefixes. Towards the host, a DOS path is split and walked from a floor
 * directory, each part being looked up on the way. Towards DOS, the longest matching root gives
 * the letter and the rest is rebuilt part by part. The table has to be filled first: while it is
 * empty, no path with a drive letter or a leading separator can be translated.
 */
#include "drives.h"

#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "last_error.h"
#include "short_names.h"

namespace dos::drives {
namespace {

std::array<std::string, 26> roots;  // host directory of each drive, "" when unmapped

bool is_separator(char c) { return c == '\\' || c == '/'; }

int letter_index(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The end of the path counts as a separator, so the last part is taken too. Empty parts are
    // dropped: "/a//b/" gives a and b.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            if (i > start) parts.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string join(const std::string& floor, const std::vector<std::string>& parts) {
    std::string path = floor;
    for (const std::string& part : parts) {
        // A floor of "/" already ends in a slash; adding another would give "//name".
        if (path.empty() || path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

// "." and ".." taken away by their meaning, never above "/".
std::string lexical_normal(const std::string& absolute) {
    std::vector<std::string> kept;
    for (std::string& part : split(absolute)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(std::move(part));
    }
    return join("/", kept);
}

bool current_host_directory(std::string& cwd) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        // ERANGE means that the directory's name did not fit the buffer, so it is reported as a
        // name that is too long.
        detail::fail(errno == ERANGE ? ENAMETOOLONG : errno);
        return false;
    }
    cwd = buffer;
    return true;
}

std::string absolute_of(const std::string& path, const std::string& cwd) {
    return !path.empty() && path[0] == '/' ? path : cwd + "/" + path;
}

// The real path where it exists (symbolic links resolved, as getcwd and
// the running executable report them), else the lexical one.
std::string canonical(const std::string& absolute) {
    char buffer[PATH_MAX];
    if (::realpath(absolute.c_str(), buffer) != nullptr) return buffer;
    // The path may not exist yet, as with a file about to be created. Its parent is then resolved
    // alone, so that a symbolic link there does not hide the drive holding it. A name directly
    // under "/" has no parent that needs resolving.
    const std::string normal = lexical_normal(absolute);
    const std::size_t slash = normal.rfind('/');
    if (slash != 0 && slash != std::string::npos) {
        const std::string parent = normal.substr(0, slash);
        if (::realpath(parent.c_str(), buffer) != nullptr) return join(buffer, {normal.substr(slash + 1)});
    }
    return normal;
}

bool holds(const std::string& root, const std::string& path) {
    if (root.empty()) return false;
    if (root == "/") return true;
    // The root must end where a part ends: /home/ab holds /home/ab/c but not /home/abc.
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// The drive whose root is the longest prefix of `path`, or -1.
int drive_holding(const std::string& path) {
    // With C: at / and D: at /srv, both hold /srv/a and D: wins by its longer root. Equal roots go
    // to the lower letter.
    int best = -1;
    for (int d = 0; d < 26; ++d)
        if (holds(roots[d], path) && (best < 0 || roots[d].size() > roots[best].size())) best = d;
    return best;
}

int default_drive(int cwd_drive) {
    if (cwd_drive >= 0) return cwd_drive;
    // When the current directory lies on no drive, C: is preferred, then the lowest mapped letter.
    if (!roots[2].empty()) return 2;
    for (int d = 0; d < 26; ++d)
        if (!roots[d].empty()) return d;
    return -1;
}

}  // namespace

void set(char letter, const std::string& host_root) {
    const int d = letter_index(letter);
    if (d < 0) return;
    if (host_root.empty()) {
        roots[d].clear();
        return;
    }
    std::string cwd;
    // Without a current directory, a relative root is taken from "/".
    if (host_root[0] != '/' && !current_host_directory(cwd)) cwd = "/";
    roots[d] = canonical(absolute_of(host_root, cwd));
}

void clear_all() {
    for (auto& root : roots) root.clear();
}

void configure_from_environment() {
    // Clearing comes first and the default C: before the loop, so that the environment has the
    // last word. A variable that is set but empty unmaps its drive, C: included.
    clear_all();
    set('C', "/");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("KAVRIL_DRIVE_") + letter;
        if (const char* value = std::getenv(name.c_str())) set(letter, value);
    }
}

bool exists(char letter) {
    const int d = letter_index(letter);
    return d >= 0 && !roots[d].empty();
}

bool to_host(const char* dos_path, std::string& host_path, bool& is_drive_root) {
    // Null is treated as an empty path, which leads to the current directory.
    std::string_view rest = dos_path != nullptr ? dos_path : "";
    int drive = -1;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = letter_index(rest[0]);
        if (drive < 0 || roots[drive].empty()) return detail::fail(ENODEV), false;
        rest.remove_prefix(2);
    }
    const bool absolute = !rest.empty() && is_separator(rest[0]);
    // The current directory matters unless the path names its drive's root.
    std::string cwd;
    int cwd_drive = -1;
    if (drive < 0 || !absolute) {
        if (!current_host_directory(cwd)) return false;
        cwd_drive = drive_holding(cwd);
    }

    // Where the walk starts (`floor`, never climbed above) and the host
    // names below it that are already known.
    std::string floor;
    std::vector<std::string> names;
    if (absolute) {
        if (drive < 0) drive = default_drive(cwd_drive);
        if (drive < 0) return detail::fail(ENODEV), false;
        floor = roots[drive];
    } else if (drive < 0 || drive == cwd_drive) {
        floor = cwd_drive >= 0 ? roots[cwd_drive] : "/";
        // With D: at /srv and the current directory /srv/a/b, the floor is /srv and the names
        // start as a, b. One ".." then gives /srv/a, and three or more stop at /srv.
        names = split(std::string_view(cwd).substr(floor == "/" ? 0 : floor.size()));
    } else {
        floor = roots[drive];
    }

    bool missing = false;  // below a missing part nothing can be found
    for (std::string& part : split(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        std::string found;
        // The name found on the host replaces the typed one.
        if (!missing && short_names::lookup(join(floor, names), part, found)) {
            names.push_back(std::move(found));
        } else {
            names.push_back(std::move(part));
            missing = true;
        }
    }
    std::string result = join(floor, names);
    // Both outputs are set only after this last check, so a failure leaves them as they were. The
    // longest result is 4095 characters, which leaves room for an ending null.
    if (result.size() >= max_host_path) return detail::fail(ENAMETOOLONG), false;
    is_drive_root = names.empty();
    host_path = std::move(result);
    return true;
}

bool to_host(const char* dos_path, std::string& host_path) {
    bool is_drive_root = false;
    return to_host(dos_path, host_path, is_drive_root);
}

// A host name stands in a DOS path as it is, unless it holds a byte that
// would change the path's meaning there.
static bool fits_a_dos_path(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

// Whether the host name, typed as it is, reaches itself; a case variant of
// another name there does not (see short_names::lookup).
static bool leads_back(const std::string& dir, const std::string& name) {
    std::string found;
    // A name that the lookup does not find counts as leading back and is kept.
    return !short_names::lookup(dir, name, found) || found == name;
}

bool to_dos(const std::string& host_path, char* dos_path, std::size_t size) {
    std::string cwd;
    if (host_path.empty() || host_path[0] != '/') {
        if (!current_host_directory(cwd)) return false;
    }
    // The path takes the same canonical form as the stored roots; otherwise one reached through a
    // symbolic link could miss its drive.
    const std::string path = canonical(absolute_of(host_path, cwd));
    const int drive = drive_holding(path);
    if (drive < 0) return detail::fail(ENODEV), false;
    const std::string& root = roots[drive];

    std::string result = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    std::string dir = root;
    bool first = true;
    for (const std::string& name : split(std::string_view(path).substr(root == "/" ? 0 : root.size()))) {
        if (!first) result += '\\';
        first = false;
        // An alias goes into the result only. dir grows by the host name, since the next part is
        // looked up in the real directory.
        result += fits_a_dos_path(name) && leads_back(dir, name) ? name : short_names::dos_name_of(dir, name);
        dir = join(dir, {name});
    }
    // The ending null counts too, so "C:\" needs 4 bytes. Nothing is written to dos_path when the
    // result does not fit.
    if (result.size() + 1 > size) return detail::fail(ENAMETOOLONG), false;
    std::memcpy(dos_path, result.c_str(), result.size() + 1);
    return true;
}

}  // namespace dos::drives
