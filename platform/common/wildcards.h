// DOS wildcard matching of 8.3 names, the way the find-first service does
// it: both sides become an 8-character name and a 3-character extension
// padded with blanks, "*" fills the rest of its field with "?", and "?"
// matches any character, a blank included. So "*.*" matches every name,
// "*" and "*." only names without an extension. Letters match in any case.
#pragma once

#include <array>
#include <string_view>

namespace dos::wildcards {

bool has_wildcards(std::string_view pattern);
bool matches(std::string_view pattern, std::string_view name);

// A pattern made into its fields once, for matching many names.
struct pattern {
    std::array<char, 11> fields;
};
pattern compile(std::string_view text);
bool matches(const pattern& compiled, std::string_view name);

}  // namespace dos::wildcards
