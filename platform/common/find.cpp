// find_first / find_next over host directories with DOS names, wildcards
// and attribute masks.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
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

// A match of a search of names only that needs no host name: its 8.3
// name, its kind and what stat would need of its host name. Nineteen bytes,
// so that a list of half a million files stays small.
struct name_match {
    char dos[16];  // zero past the end
    std::uint8_t type;  // dirent's d_type, never DT_LNK or DT_UNKNOWN here
    std::uint8_t hidden;  // the host name starts with a dot
    std::uint8_t host_length;
    std::string_view name() const { return {dos, ::strnlen(dos, sizeof dos)}; }
};

// 8.3 order of two matches: their names as two big-endian words each.
std::uint64_t word_of(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

bool name_before(const name_match& a, const name_match& b) {
    const std::uint64_t a_high = word_of(a.dos), b_high = word_of(b.dos);
    if (a_high != b_high) return a_high < b_high;
    return word_of(a.dos + 8) < word_of(b.dos + 8);
}

struct search {
    std::uint32_t id = 0;  // 0 while the slot is free
    std::string dir;
    // The matches in 8.3 order: "." and ".." first where they count, then
    // the two lists merged by 8.3 name. A full search keeps every host name;
    // a search of names only keeps it only where stat must decide (symbolic
    // links and entries of unknown kind).
    std::vector<short_names::entry> dots;
    std::vector<short_names::entry> with_host;
    std::vector<name_match> names;
    std::size_t next_dot = 0, next_with_host = 0, next_name = 0;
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
    s.dots.clear();
    s.with_host = {};
    s.names = {};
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

bool passes_by_kind(const search& s, const name_match& m) {
    const std::size_t length = (s.dir == "/" ? 1 : s.dir.size() + 1) + m.host_length;
    if (length >= PATH_MAX) return false;
    std::uint8_t attrib = host_attributes::kind_attributes(DTTOIF(m.type), "");
    if (m.hidden != 0) attrib |= FA_HIDDEN;
    return mask_allows(attrib, s.mask);
}

void set_name(find_record& record, std::string_view dos) {
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, dos.data(), std::min(dos.size(), sizeof record.name - 1));
}

// Reports a match with a host name: by kind for a search of names only,
// else by stat. False when it is gone or the mask keeps it out.
bool report_entry(const search& s, const short_names::entry& c, find_record& record) {
    if (s.names_only) {
        if (!passes_by_kind(s, c)) return false;
        record.attrib = 0;
        record.time = 0;
        record.date = 0;
        record.size = 0;
    } else {
        const std::string path = child_path(s.dir, c.host);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return false;
        const std::uint8_t attrib = host_attributes::attributes(path, c.host, info);
        if (!mask_allows(attrib, s.mask)) return false;
        record.attrib = attrib;
        host_attributes::pack_time(info.st_mtime, record.time, record.date);
        record.size = host_attributes::size_of(info);
    }
    set_name(record, c.dos);
    return true;
}

// The next candidate that still exists and passes the mask; a file that
// vanished since the search began is skipped.
bool report_next(search& s, find_record& record) {
    s.last_use = ++use_counter;
    record.search = s.id;
    while (s.next_dot < s.dots.size())
        if (report_entry(s, s.dots[s.next_dot++], record)) return true;
    for (;;) {
        const bool host_left = s.next_with_host < s.with_host.size();
        const bool name_left = s.next_name < s.names.size();
        if (!host_left && !name_left) return false;
        if (host_left && (!name_left || s.with_host[s.next_with_host].dos < s.names[s.next_name].name())) {
            if (report_entry(s, s.with_host[s.next_with_host++], record)) return true;
            continue;
        }
        const name_match& m = s.names[s.next_name++];
        if (!passes_by_kind(s, m)) continue;
        record.attrib = 0;
        record.time = 0;
        record.date = 0;
        record.size = 0;
        set_name(record, m.name());
        return true;
    }
}

// Fills the search's matches of `name` in host_dir. A plain name is the
// entry that path translation gives for it, so that finding a file and
// opening it agree.
bool collect_matches(search& s, bool is_drive_root, const std::string& name) {
    if (!is_drive_root && (s.mask & FA_DIREC) != 0)
        for (const char* dot : {".", ".."})
            if (wildcards::matches(name, dot)) s.dots.push_back({dot, dot});
    std::string plain_host;
    const bool plain = !wildcards::has_wildcards(name) && short_names::lookup(s.dir, name, plain_host);
    const wildcards::pattern compiled = wildcards::compile(name);
    const auto collect = [&](bool by_host) {
        return short_names::for_each_named(s.dir, [&](const short_names::named_entry& e) {
            // Room for every match at once: a copy on the way would double the list.
            if (e.place == 0 && !by_host) (s.names_only ? s.names.reserve(e.count) : s.with_host.reserve(e.count));
            if (by_host ? e.host != plain_host : !wildcards::matches(compiled, e.dos)) return;
            if (!s.names_only || e.type == DT_LNK || e.type == DT_UNKNOWN) {
                s.with_host.push_back({std::string(e.host), std::string(e.dos), e.type});
                return;
            }
            name_match m{};
            std::memcpy(m.dos, e.dos.data(), std::min(e.dos.size(), sizeof m.dos));
            m.type = e.type;
            m.hidden = e.host[0] == '.' ? 1 : 0;
            m.host_length = static_cast<std::uint8_t>(e.host.size());
            s.names.push_back(m);
        });
    };
    if (!collect(plain)) return false;
    // A plain name whose entry is gone from the listing matches as a pattern would.
    if (plain && s.with_host.empty() && s.names.empty() && !collect(false)) return false;
    std::sort(s.with_host.begin(), s.with_host.end(),
              [](const short_names::entry& a, const short_names::entry& b) { return a.dos < b.dos; });
    std::sort(s.names.begin(), s.names.end(), name_before);
    // A search left unfinished keeps only its matches, less what a copy
    // would cost to give back.
    if (s.with_host.capacity() > s.with_host.size() + s.with_host.size() / 8) s.with_host.shrink_to_fit();
    if (s.names.capacity() > s.names.size() + s.names.size() / 8) s.names.shrink_to_fit();
    return true;
}

int start_search(const char* pattern, find_record& record, std::uint8_t attrib, bool names_only) {
    if (attrib == FA_LABEL) return detail::fail(ENOENT);  // no volume labels here
    std::string dir_part, name;
    split_pattern(pattern != nullptr ? pattern : "", dir_part, name);
    if (name.empty()) return detail::fail(ENOENT);
    std::string host_dir;
    bool is_drive_root = false;
    if (!drives::to_host(dir_part.c_str(), host_dir, is_drive_root)) return -1;

    search& s = free_slot();
    release(s);
    s.dir = host_dir;
    s.mask = attrib;
    // Without search permission on the directory no entry can be reached
    // by stat, and the full search finds none: then neither may this one.
    struct stat info {};
    s.names_only = names_only && ::stat(child_path(host_dir, ".").c_str(), &info) == 0;
    if (!collect_matches(s, is_drive_root, name)) {
        const int error = errno == ENOTDIR ? ENOENT : errno;
        release(s);
        return detail::fail(error);
    }
    const auto slot = static_cast<std::uint32_t>(&s - searches.data());
    generation = (generation + 1) & 0xFFFFFF;
    if (generation == 0) generation = 1;
    s.id = generation << 8 | slot;
    s.next_dot = s.next_with_host = s.next_name = 0;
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
