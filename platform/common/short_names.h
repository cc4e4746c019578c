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
#include <vector>

namespace dos::short_names {

struct entry {
    std::string host;  // the name in the host directory
    std::string dos;   // its 8.3 name, at most 12 characters
    std::uint8_t type = 0;  // its kind as the directory listing gave it (dirent's d_type; 0: unknown)
};

bool is_valid(std::string_view name);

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
