// The memory search's literal method: the reference that the fast scan
// (kavril/memory_scan.h) is held against, in the tests and the benchmark.
#pragma once

#include "kavril/memory_scan.h"

namespace test_support {

// The literal method, as the tool describes it: a key check before each
// paragraph, a byte compared at a time, the restart at the byte after the
// first byte of a failed partial match, and the byte after a match next.
inline scan_end literal_scan(const scan_space& space, const scan_hooks& hooks, const std::uint8_t* pattern, int n,
                             std::uint64_t first_paragraph) {
    if (n == 0) {  // an empty search string: one paragraph, nothing found
        if (first_paragraph < space.end_paragraph && hooks.key_waiting(hooks.context, first_paragraph) &&
            hooks.key_pressed(hooks.context, {first_paragraph, 0}) == scan_step::abort)
            return {{first_paragraph, 0}, true};
        return {{first_paragraph < space.end_paragraph ? first_paragraph + 1 : first_paragraph, 0}, false};
    }
    std::uint64_t paragraph = first_paragraph;
    int offset = 0;
    int matched = 0;
    while (paragraph < space.end_paragraph) {
        if (hooks.key_waiting(hooks.context, paragraph) && hooks.key_pressed(hooks.context, {paragraph, 0}) == scan_step::abort)
            return {{paragraph, 0}, true};
        for (; offset < 16; ++offset) {
            std::uint8_t byte = 0;
            hooks.read(hooks.context, paragraph * 16 + static_cast<std::uint64_t>(offset), &byte, 1);
            if (byte == pattern[matched]) {
                if (++matched == n) {
                    const scan_place last{paragraph, static_cast<std::uint8_t>(offset)};
                    const std::uint64_t start = paragraph * 16 + static_cast<std::uint64_t>(offset) - (n - 1);
                    if (hooks.matched(hooks.context, start, last) == scan_step::abort) return {last, true};
                    matched = 0;
                }
            } else if (matched > 0) {
                const std::uint64_t resume = paragraph * 16 + static_cast<std::uint64_t>(offset) - matched + 1;
                paragraph = resume / 16;
                offset = static_cast<int>(resume % 16) - 1;  // the loop steps onto it
                matched = 0;
            }
        }
        offset = 0;
        ++paragraph;
    }
    return {{paragraph, 0}, false};
}

}  // namespace test_support
