#include "short_names.h"

#include "sorted_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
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

// A DOS name or alias stem as a fixed key: its bytes in two big-endian
// words, zero past the end. An alias is at most 16 characters (one of the
// base, "~", ten digits, ".", three), a valid name 12. Keys compare as the
// names do.
struct name_key {
    std::uint64_t high = 0, low = 0;
    bool operator==(const name_key&) const = default;
    bool operator<(const name_key& other) const { return high != other.high ? high < other.high : low < other.low; }
};

// A name's first 8 bytes as a big-endian word, as the bytes compare.
std::uint64_t big_endian(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

name_key key_of(std::string_view name) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
    return {big_endian(bytes), big_endian(bytes + 8)};
}

// The alias's parts: the base's valid characters (no dots), of which an
// alias never holds more than six, and the extension's first three, where
// the extension follows the last dot.
struct alias_stem {
    char base[6];
    char extension[3];
    std::uint8_t base_length = 0, extension_length = 0;
    // Base "." extension: the stem's aliases are numbered under it.
    name_key key() const {
        char text[10];
        std::memcpy(text, base, base_length);
        text[base_length] = '.';
        std::memcpy(text + base_length + 1, extension, extension_length);
        return key_of({text, static_cast<std::size_t>(base_length + 1 + extension_length)});
    }
};

// Up to `limit` of the valid characters of `s`, upper-cased, into `out`.
std::uint8_t valid_chars_upper(std::string_view s, char* out, std::size_t limit) {
    std::size_t n = 0;
    for (char c : s) {
        if (n == limit) break;
        if (valid_char(c)) out[n++] = upper(c);
    }
    return static_cast<std::uint8_t>(n);
}

alias_stem stem_of(std::string_view name) {
    const std::size_t first = name.find_first_not_of('.');
    name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
    const std::size_t dot = name.rfind('.');
    alias_stem stem;
    stem.base_length = valid_chars_upper(name.substr(0, dot), stem.base, 6);
    if (dot != std::string_view::npos)
        stem.extension_length = valid_chars_upper(name.substr(dot + 1), stem.extension, 3);
    if (stem.base_length == 0) {
        stem.base[0] = '_';
        stem.base_length = 1;
    }
    return stem;
}

// The n-th alias of a stem: as much of the base as leaves room for "~" and
// the number in eight characters (at least one), then the extension.
name_key alias_key(const alias_stem& stem, unsigned n) {
    char digits[12];
    char* first = std::end(digits);
    do *--first = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    const auto count = static_cast<std::size_t>(std::end(digits) - first);
    const std::size_t kept = std::min<std::size_t>(stem.base_length, 8 - std::min<std::size_t>(count + 1, 7));
    char text[17];
    std::memcpy(text, stem.base, kept);
    std::size_t length = kept;
    text[length++] = '~';
    std::memcpy(text + length, first, count);
    length += count;
    if (stem.extension_length > 0) {
        text[length++] = '.';
        std::memcpy(text + length, stem.extension, stem.extension_length);
        length += stem.extension_length;
    }
    return key_of({text, length});
}

// Aliases of two stems are alike only where their numbers are, and so
// their extensions and the base's kept part; below 10 that part is the
// whole base (six characters at most), so stems differ there, and from 10
// on it holds at least the first letter. The first letter and the
// extension make the family.
name_key family_key(const alias_stem& stem) {
    char text[5];
    text[0] = stem.base[0];
    text[1] = '.';
    std::memcpy(text + 2, stem.extension, stem.extension_length);
    return key_of({text, static_cast<std::size_t>(2 + stem.extension_length)});
}

struct family {
    alias_stem first;  // the first stem that gave an alias in it
    bool several = false;  // and another one has
};

// A valid name upper-cased, as a key.
name_key upper_key(std::string_view name) {
    char text[12];
    const std::size_t n = std::min<std::size_t>(name.size(), sizeof text);
    for (std::size_t i = 0; i < n; ++i) text[i] = upper(name[i]);
    return key_of({text, n});
}

struct nothing {};

// A set of keys, with a `Value` for each: open addressing with linear
// probing in one block that doubles at three quarters full, or is sized
// once at that fill for a known count, so that naming a large directory
// stays linear and allocates little. The empty key marks a free slot (no
// name is empty).
template <typename Value>
class key_table {
public:
    // Room for `count` keys without growing.
    void reserve(std::size_t count) {
        const std::size_t size = std::max<std::size_t>(16, count + count / 3 + 1);
        if (size > slots_.size()) rehash(size);
    }
    // The value stored with `key`, or null when it is not in the table.
    Value* find(const name_key& key) {
        if (slots_.empty()) return nullptr;
        slot& s = slots_[probe(key)];
        return s.key == key ? &s.value : nullptr;
    }
    // The value stored with `key`; value-initialised when new, and
    // `inserted` says so.
    Value& at(const name_key& key, bool& inserted) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        slot& s = slots_[probe(key)];
        inserted = s.key == name_key{};
        if (inserted) {
            s.key = key;
            ++used_;
        }
        return s.value;
    }
    bool empty() const { return used_ == 0; }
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

    // The slot holding `key`, or the free one where it would go.
    std::size_t probe(const name_key& key) const {
        std::size_t i = start(key);
        while (slots_[i].key != name_key{} && slots_[i].key != key) i = i + 1 == slots_.size() ? 0 : i + 1;
        return i;
    }
    // The hash scaled to the table's size (the high half of their product).
    std::size_t start(const name_key& key) const {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(hash(key)) * slots_.size()) >> 64);
    }
    static std::uint64_t hash(const name_key& key) { return mix(key.high ^ mix(key.low)); }
    // Every bit of x moves every bit of the result (splitmix64's finish).
    static std::uint64_t mix(std::uint64_t x) {
        x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ x >> 27) * 0x94D049BB133111EBull;
        return x ^ x >> 31;
    }
    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }
    void rehash(std::size_t size) {
        std::vector<slot> old(size);
        old.swap(slots_);
        for (const slot& s : old)
            if (s.key != name_key{}) slots_[probe(s.key)] = s;
    }
};

// The text of a name key: its bytes up to the first zero.
std::string_view text_of(const name_key& key, char (&text)[17]) {
    unsigned char bytes[16];
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word = half == 0 ? key.high : key.low;
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        std::memcpy(bytes + 8 * half, &word, sizeof word);
    }
    std::memcpy(text, bytes, sizeof bytes);
    text[16] = 0;
    return {text, ::strnlen(text, 16)};
}

bool exists(const std::string& host_dir, std::string_view name);

}  // namespace

bool for_each_named(const std::string& host_dir, named_visitor visit, void* context) {
    // An alias always holds a "~", so of the valid names only those with
    // one can be an alias too: they are set aside while the names are read,
    // each for the first of its case variants in sorted order.
    struct reading {
        key_table<bool> set_aside;  // true once given to its first variant
        std::uint32_t lower_case_valid = 0;  // valid names with a lower-case letter
        std::uint32_t plain_valid = 0;  // valid names without a "~"
    } read;
    sorted_names::directory_names names;
    const bool listed = names.read(
        host_dir.c_str(),
        [](std::string_view host, void* context) {
            if (!is_valid(host)) return;
            auto& r = *static_cast<reading*>(context);
            if (std::any_of(host.begin(), host.end(), [](char c) { return c >= 'a' && c <= 'z'; })) ++r.lower_case_valid;
            if (host.find('~') != std::string_view::npos) {
                bool inserted = false;
                r.set_aside.at(upper_key(host), inserted);
            } else {
                ++r.plain_valid;
            }
        },
        &read);
    if (!listed) return false;
    // The valid names given so far, where a case variant could follow.
    key_table<nothing> given;
    if (read.lower_case_valid > 0) given.reserve(read.plain_valid);
    // Aliases of different stems can be alike only from the same number on
    // 10, within a family (see family_key): only a family of several stems
    // keeps those aliases to compare, its first stem's given so far too
    // once a second stem joins.
    key_table<unsigned> next_number;  // per stem, the last number given
    key_table<family> families;
    key_table<nothing> compared_aliases;
    const bool any_set_aside = !read.set_aside.empty();
    name_key last_stem;
    unsigned* last_number = nullptr;
    bool last_several = false;
    char text[17];
    std::uint32_t place = 0;
    names.for_each([&](std::string_view host, std::uint8_t type) {
        name_key dos{};
        bool named = false;
        if (is_valid(host)) {
            // In sorted order an upper-case name comes before the same name
            // in other cases, so it keeps its own name.
            dos = upper_key(host);
            if (bool* taken = any_set_aside ? read.set_aside.find(dos) : nullptr) {
                named = !*taken;
                *taken = true;
            } else if (read.lower_case_valid > 0) {
                bool inserted = false;
                given.at(dos, inserted);
                named = inserted;
            } else {
                named = true;
            }
        }
        if (!named) {
            // Numbered per base and extension in sorted order.
            const alias_stem stem = stem_of(host);
            const name_key stem_key = stem.key();
            if (last_number == nullptr || stem_key != last_stem) {
                bool inserted = false;
                family& f = families.at(family_key(stem), inserted);
                if (inserted) {
                    f.first = stem;
                } else if (!f.several && f.first.key() != stem_key) {
                    f.several = true;
                    const unsigned given_first = *next_number.find(f.first.key());
                    for (unsigned k = 10; k <= given_first; ++k) compared_aliases.insert(alias_key(f.first, k));
                }
                last_several = f.several;
                last_number = &next_number.at(stem_key, inserted);  // stays put until a stem is added
                last_stem = stem_key;
            }
            unsigned& n = *last_number;
            for (;;) {
                dos = alias_key(stem, ++n);
                if (any_set_aside && read.set_aside.find(dos) != nullptr) continue;
                if (last_several && n >= 10 && !compared_aliases.insert(dos)) continue;
                break;
            }
        }
        visit({host, text_of(dos, text), type, place, names.size()}, context);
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
    if (name.size() > 12) return false;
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
