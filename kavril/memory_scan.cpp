#include "kavril/memory_scan.h"

#include <algorithm>
#include <array>

namespace {

constexpr int max_pattern = 256;

// prefix[i]: the length of the longest proper prefix of pattern[0..i] that
// is also a suffix of it. After a failed comparison the automaton falls
// back along it, which is where the literal method's restart at the byte
// after the partial match's first byte would next agree with the pattern.
void build_prefix(const std::uint8_t* pattern, int n, std::array<std::uint16_t, max_pattern>& prefix) {
    prefix[0] = 0;
    int k = 0;
    for (int i = 1; i < n; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = prefix[static_cast<std::size_t>(k - 1)];
        if (pattern[i] == pattern[k]) ++k;
        prefix[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(k);
    }
}

}  // namespace

scan_end scan_memory(const scan_space& space, const scan_hooks& hooks, const std::uint8_t* pattern, int n,
                     std::uint64_t first_paragraph) {
    const scan_place end_place{space.end_paragraph, 0};
    if (first_paragraph >= space.end_paragraph) return {{first_paragraph, 0}, false};
    // The literal method looks for a key at the start of every paragraph, the first one included.
    if (hooks.key_waiting(hooks.context) && hooks.key_pressed(hooks.context, {first_paragraph, 0}) == scan_step::abort)
        return {{first_paragraph, 0}, true};
    if (n <= 0) return {{first_paragraph + 1, 0}, false};  // nothing to find: one paragraph
    if (n > max_pattern) n = max_pattern;

    std::array<std::uint16_t, max_pattern> prefix{};
    build_prefix(pattern, n, prefix);
    const std::uint64_t end = space.end_paragraph * 16;
    const std::uint64_t wrap_bytes = static_cast<std::uint64_t>(space.wrap_paragraphs) * 16;
    std::uint64_t at = first_paragraph * 16;  // the next byte to compare, as a linear address beyond the wrap
    std::uint64_t quiet_from = at;  // memory has not changed since then
    int matched = 0;
    for (;;) {
        // Up to the next key check, the end, or where a quiet wrap would be complete.
        const std::uint64_t quiet_done = (quiet_from + wrap_bytes + static_cast<std::uint64_t>(n) + 15) / 16 * 16;
        const std::uint64_t stop = std::min({end, (at / 16 + scan_check_paragraphs) * 16, quiet_done});
        while (at < stop) {
            const auto segment = static_cast<std::uint32_t>((at / 16) % space.wrap_paragraphs);
            for (auto offset = static_cast<std::uint8_t>(at % 16); offset < 16; ++offset) {
                const std::uint8_t byte = hooks.read(hooks.context, segment, offset);
                while (matched > 0 && byte != pattern[matched]) matched = prefix[static_cast<std::size_t>(matched - 1)];
                if (byte == pattern[matched]) ++matched;
                ++at;
                if (matched == n) {
                    const scan_place last_byte{(at - 1) / 16, offset};
                    if (hooks.matched(hooks.context, at - static_cast<std::uint64_t>(n), last_byte) == scan_step::abort)
                        return {last_byte, true};
                    matched = 0;
                    quiet_from = at;  // the match may have written memory
                }
            }
        }
        if (at >= end) return {end_place, false};
        // A whole wrap read on unchanged memory without a match: every later
        // wrap reads the same bytes, so no match can follow.
        if (at - quiet_from >= wrap_bytes + static_cast<std::uint64_t>(n)) return {end_place, false};
        if (hooks.key_waiting(hooks.context)) {
            if (hooks.key_pressed(hooks.context, {at / 16, 0}) == scan_step::abort) return {{at / 16, 0}, true};
            quiet_from = at;  // what was printed is in video memory
        }
    }
}
