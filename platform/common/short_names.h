// DOS 8.3 names for the entries of a host directory.
//
// A host name that is a valid 8.3 name shows upper-cased; any other name
// (too long, several dots, a leading dot, characters DOS does not allow)
// shows as an alias: up to six of its valid characters, "~N" and up to three
// characters of its extension. Names are taken in sorted order, so the same
// directory always gives the same aliases.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dos::short_names {

struct entry {
    std::string host;  // the name in the host directory
    std::string dos;   // its 8.3 name, at most 12 characters
    std::uint8_t type = 0;  // its kind as the directory listing gave it (dirent's d_type; 0: unknown)
};

bool is_valid(std::string_view name);

// One entry as for_each_named gives it: its host name, its 8.3 name, its
// kind as the listing gave it (dirent's d_type), and its place among the
// `count` entries of the directory.
struct named_entry {
    std::string_view host;
    std::string_view dos;
    std::uint8_t type;
    std::uint32_t place;
    std::uint32_t count;
};

// Every entry of `host_dir` except "." and "..", with its 8.3 name, in the
// host names' sorted order: visit(entry, context). The names are held
// front-coded while they are given (a few bytes each for names alike), so
// that naming a huge directory does not hold every name as a string.
// False (errno set) when the directory cannot be read.
using named_visitor = void (*)(const named_entry& entry, void* context);
bool for_each_named(const std::string& host_dir, named_visitor visit, void* context);

template <typename F>
bool for_each_named(const std::string& host_dir, F&& visit) {
    return for_each_named(
        host_dir,
        [](const named_entry& entry, void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(entry); },
        &visit);
}

// Every entry of `host_dir` except "." and "..", sorted by 8.3 name.
// False (errno set) when the directory cannot be read.
bool list(const std::string& host_dir, std::vector<entry>& entries);

// The host name in `host_dir` that `part` stands for, the same whichever
// case it is typed in. A valid 8.3 name is a DOS name: the entry listed
// under it (so of "DUP.TXT" and "dup.txt", "dup.txt" and "DUP.TXT" both
// reach DUP.TXT, and DUP~1.TXT reaches dup.txt). A longer name is the first
// host name, in byte order, equal to it but for case. False when there is
// none.
bool lookup(const std::string& host_dir, std::string_view part, std::string& host_name);

// The 8.3 name of the existing entry `host_name` in `host_dir`; a name that
// does not exist there keeps its own form (upper-cased when valid).
std::string dos_name_of(const std::string& host_dir, const std::string& host_name);

}  // namespace dos::short_names
