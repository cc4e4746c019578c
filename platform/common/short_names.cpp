#include "short_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

namespace dos::short_names {
namespace {

constexpr std::string_view special_chars = "!#$%&'()-@^_`{}~";

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool valid_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false;  // host names are UTF-8: such names get an alias
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return special_chars.find(c) != std::string_view::npos;
}

std::string upper_string(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string valid_chars_upper(std::string_view s, std::size_t limit) {
    std::string out;
    for (char c : s) {
        if (out.size() == limit) break;
        if (valid_char(c)) out += upper(c);
    }
    return out;
}

// The alias's parts: the base's valid characters (no dots) and the
// extension's first three, where the extension follows the last dot.
void alias_parts(std::string_view name, std::string& base, std::string& extension) {
    const std::size_t first = name.find_first_not_of('.');
    name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
    const std::size_t dot = name.rfind('.');
    base = valid_chars_upper(name.substr(0, dot), 255);
    extension = dot == std::string_view::npos ? std::string() : valid_chars_upper(name.substr(dot + 1), 3);
    if (base.empty()) base = "_";
}

std::string make_alias(const std::string& base, const std::string& extension, unsigned n) {
    const std::string tail = "~" + std::to_string(n);
    std::string alias = base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
    if (!extension.empty()) alias += "." + extension;
    return alias;
}

void assign_dos_names(std::vector<entry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.host < b.host; });
    std::set<std::string> taken;
    std::vector<std::size_t> need_alias;
    // Valid names first: in sorted order an upper-case name comes before the
    // same name in other cases, so it keeps its own name.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (is_valid(entries[i].host)) {
            std::string name = upper_string(entries[i].host);
            if (taken.insert(name).second) {
                entries[i].dos = std::move(name);
                continue;
            }
        }
        need_alias.push_back(i);
    }
    std::map<std::string, unsigned> next_number;  // per base and extension
    for (std::size_t i : need_alias) {
        std::string base, extension;
        alias_parts(entries[i].host, base, extension);
        unsigned& n = next_number[base.substr(0, 6) + "." + extension];
        std::string alias;
        do alias = make_alias(base, extension, ++n);
        while (!taken.insert(alias).second);
        entries[i].dos = std::move(alias);
    }
    std::sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.dos < b.dos; });
}

bool exists(const std::string& host_dir, std::string_view name) {
    struct stat info {};
    std::string path = host_dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

bool is_valid(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (extension.empty() || extension.size() > 3) return false;
        if (!std::all_of(extension.begin(), extension.end(), valid_char)) return false;
    }
    return std::all_of(base.begin(), base.end(), valid_char);
}

bool list(const std::string& host_dir, std::vector<entry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(host_dir.c_str());
    if (dir == nullptr) return false;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({std::string(name), {}, d->d_type});
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return false;
    }
    assign_dos_names(entries);
    return true;
}

bool lookup(const std::string& host_dir, std::string_view part, std::string& host_name) {
    if (exists(host_dir, part)) {
        host_name = part;
        return true;
    }
    std::vector<entry> entries;
    if (!list(host_dir, entries)) return false;
    const std::string wanted = upper_string(part);
    for (const entry& e : entries)
        if (e.dos == wanted) {
            host_name = e.host;
            return true;
        }
    for (const entry& e : entries)
        if (equal_ignoring_case(e.host, part)) {
            host_name = e.host;
            return true;
        }
    return false;
}

std::string dos_name_of(const std::string& host_dir, const std::string& host_name) {
    // An upper-case valid name always keeps itself (see assign_dos_names).
    if (is_valid(host_name) && upper_string(host_name) == host_name) return host_name;
    std::vector<entry> entries;
    if (list(host_dir, entries))
        for (const entry& e : entries)
            if (e.host == host_name) return e.dos;
    return is_valid(host_name) ? upper_string(host_name) : host_name;
}

}  // namespace dos::short_names
