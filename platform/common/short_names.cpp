#include "short_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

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

// Up to `limit` of the valid characters of `s`, upper-cased.
std::string valid_chars_upper(std::string_view s, std::size_t limit) {
    std::string out;
    for (char c : s) {
        if (out.size() == limit) break;
        if (valid_char(c)) out += upper(c);
    }
    return out;
}

// The alias's parts: the base's valid characters (no dots), of which an
// alias never holds more than six, and the extension's first three, where
// the extension follows the last dot.
void alias_parts(std::string_view name, std::string& base, std::string& extension) {
    const std::size_t first = name.find_first_not_of('.');
    name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
    const std::size_t dot = name.rfind('.');
    base = valid_chars_upper(name.substr(0, dot), 6);
    extension = dot == std::string_view::npos ? std::string() : valid_chars_upper(name.substr(dot + 1), 3);
    if (base.empty()) base = "_";
}

std::string make_alias(const std::string& base, const std::string& extension, unsigned n) {
    char digits[12];
    char* first = std::end(digits);
    do *--first = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    const std::size_t tail = static_cast<std::size_t>(std::end(digits) - first) + 1;  // "~" and the number
    std::string alias = base.substr(0, 8 - std::min<std::size_t>(tail, 7));
    alias += '~';
    alias.append(first, std::end(digits));
    if (!extension.empty()) {
        alias += '.';
        alias += extension;
    }
    return alias;
}

// A DOS name or alias stem as a fixed key: its bytes in two big-endian
// words, zero past the end. An alias is at most 16 characters (one of the
// base, "~", ten digits, ".", three), a valid name 12. Keys compare as the
// names do.
struct name_key {
    std::uint64_t high = 0, low = 0;
    bool operator==(const name_key&) const = default;
    bool operator<(const name_key& other) const { return high != other.high ? high < other.high : low < other.low; }
};

name_key key_of(std::string_view name) {
    name_key key;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(name[i]) : 0u;
        (i < 8 ? key.high : key.low) = (i < 8 ? key.high : key.low) << 8 | byte;
    }
    return key;
}

// A set of keys, with a `Value` for each: open addressing with linear
// probing in one block that doubles at three quarters full, so that naming
// a large directory stays linear and allocates little. The empty key marks
// a free slot (no name is empty).
template <typename Value>
class key_table {
public:
    // The value stored with `key`; value-initialised when new, and
    // `inserted` says so.
    Value& at(const name_key& key, bool& inserted) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        std::size_t i = hash(key) & (slots_.size() - 1);
        while (slots_[i].key != name_key{} && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
        inserted = slots_[i].key == name_key{};
        if (inserted) {
            slots_[i].key = key;
            ++used_;
        }
        return slots_[i].value;
    }
    bool insert(const name_key& key) {
        bool inserted = false;
        at(key, inserted);
        return inserted;
    }

private:
    struct slot {
        name_key key{};
        [[no_unique_address]] Value value{};
    };
    std::vector<slot> slots_;
    std::size_t used_ = 0;

    static std::size_t hash(const name_key& key) { return static_cast<std::size_t>(mix(key.high ^ mix(key.low))); }
    // Every bit of x moves every bit of the result (splitmix64's finish).
    static std::uint64_t mix(std::uint64_t x) {
        x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ x >> 27) * 0x94D049BB133111EBull;
        return x ^ x >> 31;
    }
    void grow() {
        std::vector<slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const slot& s : old)
            if (s.key != name_key{}) {
                std::size_t i = hash(s.key) & (slots_.size() - 1);
                while (slots_[i].key != name_key{}) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = s;
            }
    }
};

struct no_value {};

// Puts entries into the order `order` gives (order[k]: the entry for place
// k), in place, following each cycle once.
void apply_order(std::vector<entry>& entries, std::vector<std::size_t>& order) {
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] == k) continue;
        entry held = std::move(entries[k]);
        std::size_t j = k;
        for (;;) {
            const std::size_t from = order[j];
            order[j] = j;
            if (from == k) {
                entries[j] = std::move(held);
                break;
            }
            entries[j] = std::move(entries[from]);
            j = from;
        }
    }
}

void assign_dos_names(std::vector<entry>& entries) {
    // The entries are ordered through small records that point at them,
    // which sort faster than the entries themselves. Names of one directory
    // often share a beginning: each record holds the eight bytes after what
    // all share, most comparisons end there.
    std::size_t shared = entries.empty() ? 0 : entries[0].host.size();
    for (const entry& e : entries) {
        const auto first = entries[0].host.begin();
        shared = static_cast<std::size_t>(
            std::mismatch(first, first + static_cast<std::ptrdiff_t>(std::min(shared, e.host.size())), e.host.begin()).first -
            first);
    }
    struct by_host {
        std::uint64_t head;  // the bytes at [shared, shared + 8), big-endian, zero past the end
        std::string_view rest;  // what follows them
        std::size_t index;
    };
    std::vector<by_host> hosts(entries.size());
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::string_view host = entries[i].host;
        std::uint64_t head = 0;
        for (std::size_t k = shared; k < shared + 8; ++k)
            head = head << 8 | (k < host.size() ? static_cast<unsigned char>(host[k]) : 0u);
        hosts[i] = {head, host.substr(std::min(host.size(), shared + 8)), i};
    }
    std::sort(hosts.begin(), hosts.end(),
              [](const by_host& a, const by_host& b) { return a.head != b.head ? a.head < b.head : a.rest < b.rest; });
    key_table<no_value> taken;
    std::vector<std::size_t> need_alias;
    // Valid names first: in sorted order an upper-case name comes before the
    // same name in other cases, so it keeps its own name.
    for (const by_host& h : hosts) {
        entry& e = entries[h.index];
        if (is_valid(e.host)) {
            std::string name = upper_string(e.host);
            if (taken.insert(key_of(name))) {
                e.dos = std::move(name);
                continue;
            }
        }
        need_alias.push_back(h.index);
    }
    hosts.clear();
    hosts.shrink_to_fit();
    key_table<unsigned> next_number;  // the last alias number per base and extension
    std::string base, extension;
    for (std::size_t i : need_alias) {
        alias_parts(entries[i].host, base, extension);
        bool inserted = false;
        unsigned& n = next_number.at(key_of(base.substr(0, 6) + "." + extension), inserted);
        std::string alias;
        do alias = make_alias(base, extension, ++n);
        while (!taken.insert(key_of(alias)));
        entries[i].dos = std::move(alias);
    }
    need_alias.clear();
    need_alias.shrink_to_fit();
    struct by_dos {
        name_key dos;
        std::size_t index;
    };
    std::vector<by_dos> names(entries.size());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = {key_of(entries[i].dos), i};
    std::sort(names.begin(), names.end(), [](const by_dos& a, const by_dos& b) { return a.dos < b.dos; });
    std::vector<std::size_t> order(names.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = names[k].index;
    names.clear();
    names.shrink_to_fit();
    apply_order(entries, order);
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
    // A name without lower-case letters is the first of its case variants
    // in byte order: when it exists, it is the one.
    if (std::none_of(part.begin(), part.end(), [](char c) { return c >= 'a' && c <= 'z'; }) && exists(host_dir, part)) {
        host_name = part;
        return true;
    }
    std::vector<entry> entries;
    if (!list(host_dir, entries)) return false;
    if (is_valid(part)) {
        // A DOS name: the entry listed under it, whichever case was typed.
        const std::string wanted = upper_string(part);
        for (const entry& e : entries)
            if (e.dos == wanted) {
                host_name = e.host;
                return true;
            }
        return false;
    }
    // A long name: the first host name, in byte order, equal to it but for
    // case; the others are reached by their aliases.
    const entry* first = nullptr;
    for (const entry& e : entries)
        if (equal_ignoring_case(e.host, part) && (first == nullptr || e.host < first->host)) first = &e;
    if (first == nullptr) return false;
    host_name = first->host;
    return true;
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
