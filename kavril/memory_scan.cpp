#include "kavril/memory_scan.h"

#include <cstring>

namespace {

constexpr int max_pattern = 256;
constexpr std::uint32_t largest_block = scan_check_paragraphs * 16;

std::uint64_t paragraph_start_at_or_below(std::uint64_t at) { return at / 16 * 16; }

// Finds the string in a block: memchr for one of its bytes (the guard),
// then the whole string compared at each hit.
struct finder {
    const std::uint8_t* pattern = nullptr;
    std::uint32_t n = 0;
    std::uint32_t guard = 0;  // index into the pattern of the byte memchr looks for

    // Bytes that fill much of a PC's memory make poor guards.
    static bool common(std::uint8_t b) { return b == 0x00 || b == 0xFF || b == 0x20 || b == 0x07; }

    void start(const std::uint8_t* p, std::uint32_t length) {
        pattern = p;
        n = length;
        guard = n - 1;
        for (std::uint32_t i = n; i-- > 0;)
            if (!common(pattern[i])) {
                guard = i;
                break;
            }
    }

    // The start of the first match that begins at `from` or later and lies
    // wholly in buf[0, len); len when there is none. Counts memchr's hits.
    std::uint32_t find(const std::uint8_t* buf, std::uint32_t from, std::uint32_t len, std::uint32_t& hits) const {
        if (len < n || from > len - n) return len;
        const std::uint8_t key = pattern[guard];
        const std::uint8_t* p = buf + from + guard;
        const std::uint8_t* const last = buf + (len - n) + guard;  // where the guard of the last possible match is
        while (p <= last) {
            const auto* hit = static_cast<const std::uint8_t*>(std::memchr(p, key, static_cast<std::size_t>(last - p) + 1));
            if (hit == nullptr) return len;
            ++hits;
            const std::uint8_t* start = hit - guard;
            if (std::memcmp(start, pattern, n) == 0) return static_cast<std::uint32_t>(start - buf);
            p = hit + 1;
        }
        return len;
    }

    // The byte of the string that is rarest in this block becomes the guard.
    void choose_guard(const std::uint8_t* buf, std::uint32_t len) {
        std::uint16_t count[256] = {};
        for (std::uint32_t i = 0; i < len; ++i)
            if (count[buf[i]] != 0xFFFF) ++count[buf[i]];
        for (std::uint32_t i = 0; i < n; ++i)
            if (count[pattern[i]] < count[pattern[guard]]) guard = i;
    }
};

// The bytes read so far that a match may still start in, and the search
// over them. buf[0, len) holds the scan positions [base, base + len).
struct searcher {
    const scan_hooks& hooks;
    finder f;
    std::uint8_t* buf;
    std::uint32_t capacity;
    std::uint64_t base = 0;
    std::uint32_t len = 0;
    std::uint64_t from = 0;  // no match starts before it (the end of the last one)

    // Forget what was read: memory may have changed from `at` on.
    void restart(std::uint64_t at) {
        base = from = at;
        len = 0;
    }
    std::uint64_t read_to() const { return base + len; }
    // New bytes that fit beside the ones kept for a match cut at a block's end.
    std::uint32_t room() const { return capacity - (f.n - 1); }

    // Reads on to scan position `to` (at most room() bytes further).
    void read_on(std::uint64_t to) {
        std::uint64_t keep = read_to() - (len < f.n - 1 ? len : f.n - 1);
        if (keep < from) keep = from;
        const auto kept = static_cast<std::uint32_t>(read_to() - keep);
        std::memmove(buf, buf + (keep - base), kept);
        base = from = keep;  // the bytes before `keep` start no match: they were searched
        len = kept;
        const auto more = static_cast<std::uint32_t>(to - read_to());
        hooks.read(hooks.context, read_to(), buf + len, more);
        len += more;
    }

    // The next match in what was read: true with its start.
    bool next(std::uint64_t& start) {
        std::uint32_t hits = 0;
        const std::uint32_t at = f.find(buf, static_cast<std::uint32_t>(from - base), len, hits);
        if (hits > len / 32 + 8 && len >= 1024) f.choose_guard(buf, len);
        if (at == len) return false;
        start = base + at;
        from = start + f.n;
        return true;
    }
};

// Where a match may touch a live byte: each live stretch widened by n - 1
// bytes on both sides, merged; `start` is a linear address in the wrap.
struct window {
    std::uint32_t start;
    std::uint32_t length;
};

struct live_windows {
    window w[scan_most_live_ranges];
    int count = 0;
    bool everything = false;  // no place in the wrap is free of them

    void build(const scan_space& space, std::uint32_t n) {
        const std::uint64_t wrap = static_cast<std::uint64_t>(space.wrap_paragraphs) * 16;
        if (wrap == 0 || space.live_count > scan_most_live_ranges) {
            everything = true;
            return;
        }
        for (int i = 0; i < space.live_count; ++i) {
            const scan_range& r = space.live[i];
            if (r.size == 0 || r.first >= wrap) continue;
            const std::uint64_t length = r.size + 2ull * (n - 1);
            if (length >= wrap) {
                everything = true;
                return;
            }
            const window x{static_cast<std::uint32_t>((r.first + wrap - (n - 1)) % wrap), static_cast<std::uint32_t>(length)};
            int j = count++;
            for (; j > 0 && w[j - 1].start > x.start; --j) w[j] = w[j - 1];
            w[j] = x;
        }
        // Merge overlapping neighbours, the last with the first across the wrap too.
        int merged = 0;
        for (int i = 0; i < count; ++i) {
            if (merged > 0 && w[i].start <= w[merged - 1].start + w[merged - 1].length) {
                window& m = w[merged - 1];
                const std::uint64_t end = w[i].start + w[i].length;
                if (end > m.start + m.length) m.length = static_cast<std::uint32_t>(end - m.start);
            } else {
                w[merged++] = w[i];
            }
        }
        count = merged;
        while (count > 1 && w[count - 1].start + static_cast<std::uint64_t>(w[count - 1].length) >= wrap + w[0].start) {
            window& last = w[count - 1];
            const std::uint64_t end = wrap + w[0].start + w[0].length;
            if (end > last.start + static_cast<std::uint64_t>(last.length)) last.length = static_cast<std::uint32_t>(end - last.start);
            for (int i = 1; i < count; ++i) w[i - 1] = w[i];
            --count;
        }
        for (int i = 0; i < count; ++i)
            if (w[i].length >= wrap) everything = true;
    }

    bool inside(std::uint64_t at, std::uint64_t wrap) const {
        const std::uint64_t p = at % wrap;
        for (int i = 0; i < count; ++i)
            if ((p + wrap - w[i].start) % wrap < w[i].length) return true;
        return false;
    }
};

enum class outcome : std::uint8_t { ended, resume };

struct scan {
    const scan_space& space;
    const scan_hooks& hooks;
    searcher& s;
    live_windows windows;
    std::uint64_t end;   // the first scan position past the scan
    std::uint64_t wrap;  // bytes in a wrap
    scan_end result{};
    std::uint64_t resume_at = 0;

    outcome finish(scan_place at, bool aborted) {
        result = {at, aborted};
        return outcome::ended;
    }

    // Reports a match; ends the scan or resumes after it.
    outcome report(std::uint64_t start) {
        const std::uint64_t last = start + s.f.n - 1;
        const scan_place place{last / 16, static_cast<std::uint8_t>(last % 16)};
        if (hooks.matched(hooks.context, start, place) == scan_step::abort) return finish(place, true);
        resume_at = start + s.f.n;
        return outcome::resume;
    }

    // Memory that only the program changes holds no match: from `at`, a
    // paragraph start outside every window, read only the windows of each
    // wrap, again whenever the live version moves.
    outcome skip(std::uint64_t at) {
        const std::uint64_t p = at % wrap;
        bool have_version = false;
        std::uint32_t version = 0;
        for (;;) {
            const std::uint32_t now = hooks.live_version != nullptr ? hooks.live_version(hooks.context) : 0;
            if (!have_version || now != version) {
                have_version = true;
                version = now;
                // In the order they come after `at`; none wraps past at + wrap.
                int first = 0;
                while (first < windows.count && windows.w[first].start < p) ++first;
                for (int k = 0; k < windows.count; ++k) {
                    const window& x = windows.w[(first + k) % windows.count];
                    const std::uint64_t from = at + (x.start + wrap - p) % wrap;
                    const std::uint64_t to = from + x.length < end ? from + x.length : end;
                    if (from >= to) continue;
                    s.restart(from);
                    while (s.read_to() < to) {
                        const std::uint64_t step = to - s.read_to() < s.room() ? to : s.read_to() + s.room();
                        s.read_on(step);
                        std::uint64_t start = 0;
                        if (s.next(start)) return report(start);
                    }
                }
            }
            const std::uint64_t left = end - at;
            if (left < wrap) return finish({end / 16, 0}, false);
            const std::uint64_t wraps = left / wrap < scan_skip_wraps ? left / wrap : scan_skip_wraps;
            at += wraps * wrap;
            if (at >= end) return finish({end / 16, 0}, false);
            if (hooks.key_waiting(hooks.context, at / 16)) {
                if (hooks.key_pressed(hooks.context, {at / 16, 0}) == scan_step::abort) return finish({at / 16, 0}, true);
                resume_at = at;  // what was shown is in video memory
                return outcome::resume;
            }
        }
    }

    // Every byte read, in blocks, a key check at each block's end.
    scan_end run(std::uint64_t first_paragraph) {
        std::uint64_t at = first_paragraph * 16;
        std::uint64_t quiet_from = at;  // the scan has written nothing since then
        std::uint32_t block = largest_block;
        s.restart(at);
        for (;;) {
            std::uint64_t stop = paragraph_start_at_or_below(at + block);
            if (stop <= at) stop = paragraph_start_at_or_below(at) + 16;
            const std::uint64_t most = paragraph_start_at_or_below(at + s.room());
            if (stop > most) stop = most;
            if (stop > end) stop = end;
            s.read_on(stop);
            at = stop;
            std::uint64_t start = 0;
            if (s.next(start)) {
                if (report(start) == outcome::ended) return result;
                at = quiet_from = resume_at;
                s.restart(at);
                block = 16;  // short reads while matches come thick, then longer again
                continue;
            }
            if (block < largest_block) block *= 2;
            if (at >= end) return {{end / 16, 0}, false};
            if (hooks.key_waiting(hooks.context, at / 16)) {
                if (hooks.key_pressed(hooks.context, {at / 16, 0}) == scan_step::abort) return {{at / 16, 0}, true};
                quiet_from = at;  // what was shown is in video memory
            }
            if (!windows.everything && at - quiet_from >= wrap + s.f.n - 1 && !windows.inside(at, wrap)) {
                if (skip(at) == outcome::ended) return result;
                at = quiet_from = resume_at;
                s.restart(at);
                block = 16;
            }
        }
    }
};

}  // namespace

scan_end scan_memory(const scan_space& space, const scan_hooks& hooks, const std::uint8_t* pattern, int n,
                     std::uint64_t first_paragraph) {
    if (first_paragraph >= space.end_paragraph) return {{first_paragraph, 0}, false};
    // The literal method looks for a key at the start of every paragraph, the first one included.
    if (hooks.key_waiting(hooks.context, first_paragraph) &&
        hooks.key_pressed(hooks.context, {first_paragraph, 0}) == scan_step::abort)
        return {{first_paragraph, 0}, true};
    if (n <= 0) return {{first_paragraph + 1, 0}, false};  // nothing to find: one paragraph
    if (n > max_pattern) n = max_pattern;

    std::uint8_t fallback[scan_least_buffer];
    const bool given = space.buffer != nullptr && space.buffer_bytes >= scan_least_buffer;
    searcher s{hooks, {}, given ? space.buffer : fallback, given ? space.buffer_bytes : scan_least_buffer};
    s.f.start(pattern, static_cast<std::uint32_t>(n));
    scan sc{space, hooks, s, {}, space.end_paragraph * 16, static_cast<std::uint64_t>(space.wrap_paragraphs) * 16};
    if (space.live_count > 0 || sc.wrap == 0) sc.windows.build(space, s.f.n);
    return sc.run(first_paragraph);
}
