#include "short_names.h"

#include "sorted_names.h"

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

// The 8.3 names given so far, as a set of places in the sorted order:
// each slot holds the place whose name it is, compared through `names`.
// Sized once for the whole directory, so it never grows and holds four
// bytes a slot.
class taken_names {
public:
    taken_names(std::uint32_t count, const std::vector<name_key>& names) : names_(names) {
        std::size_t size = 16;
        while (size * 3 < static_cast<std::size_t>(count) * 4 + 4) size *= 2;
        slots_.assign(size, free_slot);
    }
    // Adds the name of `place`; false when another place has that name.
    bool insert(std::uint32_t place) {
        const name_key& key = names_[place];
        std::size_t i = hash(key) & (slots_.size() - 1);
        while (slots_[i] != free_slot) {
            if (names_[slots_[i]] == key) return false;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = place;
        return true;
    }

private:
    static constexpr std::uint32_t free_slot = UINT32_MAX;
    const std::vector<name_key>& names_;
    std::vector<std::uint32_t> slots_;
    static std::size_t hash(const name_key& key) { return static_cast<std::size_t>(mix(key.high ^ mix(key.low))); }
    static std::uint64_t mix(std::uint64_t x) {
        x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ x >> 27) * 0x94D049BB133111EBull;
        return x ^ x >> 31;
    }
};

// The text of a name key: its bytes up to the first zero.
std::string_view text_of(const name_key& key, char (&text)[17]) {
    std::size_t n = 0;
    for (int i = 0; i < 16; ++i) {
        const auto byte = static_cast<char>((i < 8 ? key.high >> (56 - 8 * i) : key.low >> (56 - 8 * (i - 8))) & 0xFF);
        if (byte == 0) break;
        text[n++] = byte;
    }
    text[n] = 0;
    return {text, n};
}

bool exists(const std::string& host_dir, std::string_view name);

}  // namespace

bool for_each_named(const std::string& host_dir, named_visitor visit, void* context) {
    sorted_names::directory_names names;
    if (!names.read(host_dir.c_str())) return false;
    std::vector<name_key> dos(names.size());  // by place in the sorted order; empty: not named yet
    taken_names taken(names.size(), dos);
    // Valid names first: in sorted order an upper-case name comes before the
    // same name in other cases, so it keeps its own name.
    std::uint32_t place = 0;
    names.for_each([&](std::string_view host, std::uint8_t) {
        if (is_valid(host)) {
            dos[place] = key_of(upper_string(host));
            if (!taken.insert(place)) dos[place] = {};
        }
        ++place;
    });
    // Then the aliases, numbered per base and extension in sorted order.
    key_table<unsigned> next_number;
    std::string base, extension;
    char text[17];
    place = 0;
    names.for_each([&](std::string_view host, std::uint8_t type) {
        if (dos[place] == name_key{}) {
            alias_parts(host, base, extension);
            bool inserted = false;
            unsigned& n = next_number.at(key_of(base.substr(0, 6) + "." + extension), inserted);
            do dos[place] = key_of(make_alias(base, extension, ++n));
            while (!taken.insert(place));
        }
        visit({host, text_of(dos[place], text), type, place, names.size()}, context);
        ++place;
    });
    return true;
}

namespace {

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
    if (!for_each_named(host_dir, [&](const named_entry& e) {
            if (e.place == 0) entries.reserve(e.count);
            entries.push_back({std::string(e.host), std::string(e.dos), e.type});
        }))
        return false;
    std::sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.dos < b.dos; });
    return true;
}

bool lookup(const std::string& host_dir, std::string_view part, std::string& host_name) {
    // A name without lower-case letters is the first of its case variants
    // in byte order: when it exists, it is the one.
    if (std::none_of(part.begin(), part.end(), [](char c) { return c >= 'a' && c <= 'z'; }) && exists(host_dir, part)) {
        host_name = part;
        return true;
    }
    if (is_valid(part)) {
        // A DOS name: the entry listed under it, whichever case was typed.
        const std::string wanted = upper_string(part);
        bool found = false;
        if (!for_each_named(host_dir, [&](const named_entry& e) {
                if (!found && e.dos == wanted) {
                    host_name = e.host;
                    found = true;
                }
            }))
            return false;
        return found;
    }
    // A long name: the first host name, in byte order, equal to it but for
    // case (the names come in byte order); the others are reached by their
    // aliases.
    bool found = false;
    if (!for_each_named(host_dir, [&](const named_entry& e) {
            if (!found && equal_ignoring_case(e.host, part)) {
                host_name = e.host;
                found = true;
            }
        }))
        return false;
    return found;
}

std::string dos_name_of(const std::string& host_dir, const std::string& host_name) {
    // An upper-case valid name always keeps itself (see for_each_named).
    if (is_valid(host_name) && upper_string(host_name) == host_name) return host_name;
    std::string found;
    const bool named = for_each_named(host_dir, [&](const named_entry& e) {
        if (e.host == host_name) found = e.dos;
    });
    if (named && !found.empty()) return found;
    return is_valid(host_name) ? upper_string(host_name) : host_name;
}

}  // namespace dos::short_names
