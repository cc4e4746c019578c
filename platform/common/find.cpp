// find_first / find_next over host directories with DOS names, wildcards
// and attribute masks.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "drives.h"
#include "host_attributes.h"
#include "last_error.h"
#include "platform/dos.h"
#include "short_names.h"
#include "wildcards.h"

namespace dos {
namespace {

// Searches in progress. DOS has no way to end a search early, so a search
// that is left unfinished keeps its slot until the oldest slot is reused.
constexpr std::size_t search_slots = 8;

struct search {
    std::uint32_t id = 0;  // 0 while the slot is free
    std::string dir;
    std::vector<short_names::entry> candidates;  // matched by name; attributes checked when reported
    std::size_t next = 0;
    std::uint8_t mask = 0;
    bool names_only = false;  // only the name is reported: no stat where the entry's type decides
    std::uint64_t last_use = 0;
};

std::array<search, search_slots> searches;
std::uint32_t generation = 0;
std::uint64_t use_counter = 0;

// Hidden, system and directory entries are found only when asked for;
// normal, read-only and archive files always.
bool mask_allows(std::uint8_t attrib, std::uint8_t mask) {
    constexpr std::uint8_t special = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    return (attrib & special & ~mask) == 0;
}

void split_pattern(std::string_view pattern, std::string& dir, std::string& name) {
    const std::size_t last = pattern.find_last_of("\\/");
    std::size_t cut = 0;
    if (last != std::string_view::npos) cut = last + 1;
    else if (pattern.size() >= 2 && pattern[1] == ':') cut = 2;
    dir = pattern.substr(0, cut);
    name = pattern.substr(cut);
}

std::string child_path(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

search& free_slot() {
    search* oldest = &searches[0];
    for (search& s : searches) {
        if (s.id == 0) return s;
        if (s.last_use < oldest->last_use) oldest = &s;
    }
    return *oldest;
}

void release(search& s) {
    s.id = 0;
    s.candidates.clear();
    s.candidates.shrink_to_fit();
}

// Whether stat could reach the entry by its path: as long as PATH_MAX allows.
bool path_fits(const std::string& dir, const std::string& name) {
    const std::size_t length = (dir == "/" ? 1 : dir.size() + 1) + name.size();
    return length < PATH_MAX;
}

// For a search of names only: whether the candidate is there for stat and
// passes the mask, judged by the type the listing gave where it tells (a
// symbolic link stands for its target, and some file systems give no type).
bool passes_by_kind(const search& s, const short_names::entry& c) {
    if (c.type != DT_UNKNOWN && c.type != DT_LNK)
        return path_fits(s.dir, c.host) && mask_allows(host_attributes::kind_attributes(DTTOIF(c.type), c.host), s.mask);
    struct stat info {};
    if (::stat(child_path(s.dir, c.host).c_str(), &info) != 0) return false;
    return mask_allows(host_attributes::kind_attributes(info.st_mode, c.host), s.mask);
}

// The next candidate that still exists and passes the mask; a file that
// vanished since the search began is skipped.
bool report_next(search& s, find_record& record) {
    s.last_use = ++use_counter;
    while (s.next < s.candidates.size()) {
        const short_names::entry& c = s.candidates[s.next++];
        if (s.names_only) {
            if (!passes_by_kind(s, c)) continue;
            record.attrib = 0;
            record.time = 0;
            record.date = 0;
            record.size = 0;
        } else {
            const std::string path = child_path(s.dir, c.host);
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0) continue;
            const std::uint8_t attrib = host_attributes::attributes(path, c.host, info);
            if (!mask_allows(attrib, s.mask)) continue;
            record.attrib = attrib;
            host_attributes::pack_time(info.st_mtime, record.time, record.date);
            record.size = host_attributes::size_of(info);
        }
        std::memset(record.name, 0, sizeof record.name);
        std::memcpy(record.name, c.dos.data(), std::min(c.dos.size(), sizeof record.name - 1));
        record.search = s.id;
        return true;
    }
    return false;
}

// The entries of the directory that match `name`, in their order, with
// "." and ".." first where they count; made from `entries` in place.
std::vector<short_names::entry> candidates_for(const std::string& host_dir, bool is_drive_root, const std::string& name,
                                               std::uint8_t mask, std::vector<short_names::entry> entries) {
    std::vector<short_names::entry> dots;
    if (!is_drive_root && (mask & FA_DIREC) != 0)
        for (const char* dot : {".", ".."})
            if (wildcards::matches(name, dot)) dots.push_back({dot, dot});
    bool looked_up = false;
    if (!wildcards::has_wildcards(name)) {
        // A plain name is the entry that path translation gives for it, so
        // that finding a file and opening it agree.
        std::string host_name;
        if (short_names::lookup(host_dir, name, host_name)) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const short_names::entry& e) { return e.host == host_name; });
            if (it != entries.end()) {
                short_names::entry only = std::move(*it);
                entries.clear();
                entries.push_back(std::move(only));
                looked_up = true;
            }
        }
    }
    if (!looked_up)
        std::erase_if(entries, [&](const short_names::entry& e) { return !wildcards::matches(name, e.dos); });
    entries.insert(entries.begin(), std::make_move_iterator(dots.begin()), std::make_move_iterator(dots.end()));
    entries.shrink_to_fit();  // a search left unfinished keeps only its matches
    return entries;
}

int start_search(const char* pattern, find_record& record, std::uint8_t attrib, bool names_only) {
    if (attrib == FA_LABEL) return detail::fail(ENOENT);  // no volume labels here
    std::string dir_part, name;
    split_pattern(pattern != nullptr ? pattern : "", dir_part, name);
    if (name.empty()) return detail::fail(ENOENT);
    std::string host_dir;
    bool is_drive_root = false;
    if (!drives::to_host(dir_part.c_str(), host_dir, is_drive_root)) return -1;
    std::vector<short_names::entry> entries;
    if (!short_names::list(host_dir, entries)) return detail::fail(errno == ENOTDIR ? ENOENT : errno);

    search& s = free_slot();
    release(s);
    const auto slot = static_cast<std::uint32_t>(&s - searches.data());
    generation = (generation + 1) & 0xFFFFFF;
    if (generation == 0) generation = 1;
    s.id = generation << 8 | slot;
    s.dir = host_dir;
    s.candidates = candidates_for(host_dir, is_drive_root, name, attrib, std::move(entries));
    s.next = 0;
    s.mask = attrib;
    // Without search permission on the directory no entry can be reached
    // by stat, and the full search finds none: then neither may this one.
    struct stat info {};
    s.names_only = names_only && ::stat(child_path(host_dir, ".").c_str(), &info) == 0;
    if (report_next(s, record)) return 0;
    release(s);
    return detail::fail(ENOENT);
}

}  // namespace

int find_first(const char* pattern, find_record& record, std::uint8_t attrib) {
    return start_search(pattern, record, attrib, false);
}

int find_first_name(const char* pattern, find_record& record, std::uint8_t attrib) {
    return start_search(pattern, record, attrib, true);
}

int find_next(find_record& record) {
    const std::uint32_t slot = record.search & 0xFF;
    if (record.search == 0 || slot >= search_slots || searches[slot].id != record.search)
        return detail::fail(detail::no_more_files);
    search& s = searches[slot];
    if (report_next(s, record)) return 0;
    release(s);
    return detail::fail(detail::no_more_files);
}

}  // namespace dos
