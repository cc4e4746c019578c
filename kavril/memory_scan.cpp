#include "kavril/memory_scan.h"

#include <cstring>

namespace {

constexpr int max_pattern = 256;

// Only a hosted build has an emulated PC whose memory holds still outside
// its live stretches. A freestanding one, the DOS build, runs on the real
// machine, where every byte is live (dos::live_memory says so), and leaves
// the skipping out: it could never use it.
constexpr bool may_skip = __STDC_HOSTED__ != 0;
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
// bytes on both sides, overlapping ones merged. Offsets within the wrap.
struct window {
    std::uint32_t start;
    std::uint32_t length;
};

struct live_windows {
    window w[scan_most_live_ranges];
    int count = 0;
    bool everything = false;  // no skipping: a window fills the wrap or crosses its end

    void build(const scan_space& space, std::uint32_t wrap, std::uint32_t n) {
        everything = space.live_count > scan_most_live_ranges;
        for (int i = 0; i < space.live_count && !everything; ++i) {
            const scan_range& r = space.live[i];
            if (r.first < n - 1 || r.first > wrap || r.size + (n - 1) > wrap - r.first) {
                everything = true;
            } else if (count > 0 && r.first - (n - 1) <= w[count - 1].start + w[count - 1].length) {
                w[count - 1].length = r.first + r.size + (n - 1) - w[count - 1].start;
            } else {
                w[count++] = {r.first - (n - 1), r.size + 2 * (n - 1)};
            }
        }
    }

    bool inside(std::uint32_t p) const {
        for (int i = 0; i < count; ++i)
            if (p - w[i].start < w[i].length) return true;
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
    std::uint32_t wrap;  // bytes in a wrap, a power of two
    int wrap_shift = 0;  // wrap = 1 << wrap_shift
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

    // A key check at paragraph start `at`: false when the scan is to end.
    bool no_cancel(std::uint64_t at, bool& shown) {
        shown = hooks.key_waiting(hooks.context, at / 16);
        if (shown && hooks.key_pressed(hooks.context, {at / 16, 0}) == scan_step::abort) {
            finish({at / 16, 0}, true);
            return false;
        }
        return true;
    }

    // Memory that only the program changes holds no match: from `at`, a
    // paragraph start outside every window, read only the windows of each
    // wrap, again whenever the live version moves.
    outcome skip(std::uint64_t at) {
        const std::uint32_t p = static_cast<std::uint32_t>(at) & (wrap - 1);
        bool have_version = false;
        std::uint32_t version = 0;
        for (;;) {
            const std::uint32_t now = hooks.live_version != nullptr ? hooks.live_version(hooks.context) : 0;
            if (!have_version || now != version) {
                have_version = true;
                version = now;
                // The windows after `at` first, then those before it, in the next wrap.
                int first = 0;
                while (first < windows.count && windows.w[first].start < p) ++first;
                for (int k = 0; k < windows.count; ++k) {
                    const window& x = windows.w[(first + k) % windows.count];
                    const std::uint64_t from = at + ((x.start - p) & (wrap - 1));
                    const std::uint64_t to = from + x.length < end ? from + x.length : end;
                    s.restart(from);
                    while (s.read_to() < to) {
                        s.read_on(to - s.read_to() < s.room() ? to : s.read_to() + s.room());
                        std::uint64_t start = 0;
                        if (s.next(start)) return report(start);
                    }
                }
            }
            const std::uint64_t wraps = (end - at) >> wrap_shift;
            if (wraps == 0) return finish({end / 16, 0}, false);
            at += (wraps < scan_skip_wraps ? wraps : scan_skip_wraps) * wrap;
            if (at >= end) return finish({end / 16, 0}, false);
            bool shown = false;
            if (!no_cancel(at, shown)) return outcome::ended;
            if (shown) {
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
            std::uint64_t stop = paragraph_start_at_or_below(at + (block < s.room() ? block : s.room()));
            if (stop <= at) stop = paragraph_start_at_or_below(at) + 16;
            if (stop > end) stop = end;
            s.read_on(stop);
            at = stop;
            std::uint64_t start = 0;
            outcome next = outcome::resume;
            if (s.next(start)) {
                next = report(start);
            } else {
                if (block < largest_block) block *= 2;
                if (at >= end) return {{end / 16, 0}, false};
                bool shown = false;
                if (!no_cancel(at, shown)) return result;
                if (shown) quiet_from = at;  // what was shown is in video memory
                if (!may_skip || windows.everything || at - quiet_from < wrap + s.f.n - 1 ||
                    windows.inside(static_cast<std::uint32_t>(at) & (wrap - 1)))
                    continue;
                next = skip(at);
            }
            if (next == outcome::ended) return result;
            at = quiet_from = resume_at;
            s.restart(at);
            block = 16;  // short reads while matches come thick, then longer again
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
    scan sc{space, hooks, s, {}, space.end_paragraph * 16, space.wrap_paragraphs * 16};
    while ((1u << sc.wrap_shift) < sc.wrap) ++sc.wrap_shift;
    if (may_skip) sc.windows.build(space, sc.wrap, s.f.n);
    return sc.run(first_paragraph);
}
