#include "wildcards.h"

#include <array>

namespace dos::wildcards {
namespace {

using fields = std::array<char, 11>;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Fills field [at, at + width) from `text`, stopping at a dot; returns the
// index after what was used. Characters beyond the field are dropped.
std::size_t fill_field(fields& out, std::size_t at, std::size_t width, std::string_view text, std::size_t i) {
    std::size_t used = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (text[i] == '*') {
            while (used < width) out[at + used++] = '?';
        } else if (used < width) {
            out[at + used++] = upper(text[i]);
        }
    }
    return i;
}

fields to_fields(std::string_view text) {
    fields out;
    out.fill(' ');
    if (text == "." || text == "..") {  // the directory entries keep their dots as the name
        for (std::size_t i = 0; i < text.size(); ++i) out[i] = '.';
        return out;
    }
    std::size_t i = fill_field(out, 0, 8, text, 0);
    if (i < text.size()) fill_field(out, 8, 3, text, i + 1);
    return out;
}

}  // namespace

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool matches(std::string_view pattern, std::string_view name) { return matches(compile(pattern), name); }

pattern compile(std::string_view text) { return {to_fields(text)}; }

bool matches(const pattern& compiled, std::string_view name) {
    const fields& p = compiled.fields;
    const fields n = to_fields(name);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace dos::wildcards
