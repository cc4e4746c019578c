// The memory search's fast scan held against the literal byte loop, on
// seeded random memories with planted, overlapping and wrap-crossing
// matches and live stretches that change as the scan goes, over a
// scaled-down address space and paragraph count.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kavril/memory_scan.h"
#include "tests/support/literal_memory_scan.h"

namespace {

using test_support::literal_scan;

// A memory and what a scan over it reported. Its live stretches change
// on their own: their bytes are drawn anew every `epoch_every` key checks,
// and the live version tells when.
struct test_machine {
    std::vector<std::uint8_t> memory;
    std::string replacement;  // written over each match when not empty
    int abort_at_match = -1;  // the match (from 0) at which the user cancels
    int key_every_reads = 0;  // a key (not cancel) is waiting every so many bytes read
    std::vector<scan_range> live;
    std::string live_alphabet = "ab";
    std::uint32_t epoch_every = 0;  // 0: the live bytes never change
    std::uint32_t live_seed = 0;
    // Where the fast scan stood at each key check, and the epoch from then on.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> checks;
    // Set for the literal loop: each live byte as it was when the fast scan
    // passed its position (the epoch of the last key check before it).
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>* replay = nullptr;

    std::vector<std::uint64_t> matches;
    std::uint64_t reads = 0;
    std::uint64_t read_calls = 0;
    std::uint64_t key_checks = 0;
    int keys_read = 0;

    std::uint64_t epoch() const { return epoch_every == 0 ? 0 : key_checks / epoch_every; }
    std::uint64_t epoch_at(std::uint64_t position) const {
        if (replay == nullptr) return epoch();
        auto it = std::upper_bound(replay->begin(), replay->end(), std::pair<std::uint64_t, std::uint64_t>(position, ~std::uint64_t{0}));
        return it == replay->begin() ? 0 : std::prev(it)->second;
    }
    bool is_live(std::uint64_t address) const {
        for (const scan_range& r : live)
            if (address - r.first < r.size) return true;
        return false;
    }
    std::uint8_t live_byte(std::uint64_t address, std::uint64_t e) const {
        std::uint64_t h = (address * 0x9E3779B97F4A7C15ull) ^ (e * 0xC2B2AE3D27D4EB4Full) ^ live_seed;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::uint8_t>(live_alphabet[h % live_alphabet.size()]);
    }

    static void read(void* c, std::uint64_t at, std::uint8_t* out, std::uint32_t count) {
        auto& t = *static_cast<test_machine*>(c);
        ++t.read_calls;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t address = (at + i) % t.memory.size();
            out[i] = t.is_live(address) ? t.live_byte(address, t.epoch_at(at + i)) : t.memory[address];
        }
        t.reads += count;
    }
    // The most bytes read and matches made between two key checks.
    std::uint64_t reads_at_check = 0, most_reads_between_checks = 0;
    int matches_since_check = 0, most_matches_between_checks = 0;

    static bool key_waiting(void* c, std::uint64_t paragraph) {
        auto& t = *static_cast<test_machine*>(c);
        if (t.replay != nullptr) return false;
        t.most_reads_between_checks = std::max(t.most_reads_between_checks, t.reads - t.reads_at_check);
        t.most_matches_between_checks = std::max(t.most_matches_between_checks, t.matches_since_check);
        t.reads_at_check = t.reads;
        t.matches_since_check = 0;
        ++t.key_checks;
        t.checks.emplace_back(paragraph * 16, t.epoch());
        return t.key_every_reads > 0 && t.reads / static_cast<std::uint64_t>(t.key_every_reads) > static_cast<std::uint64_t>(t.keys_read);
    }
    static scan_step key_pressed(void* c, scan_place) {
        ++static_cast<test_machine*>(c)->keys_read;
        return scan_step::go_on;
    }
    static scan_step matched(void* c, std::uint64_t start, scan_place) {
        auto& t = *static_cast<test_machine*>(c);
        if (static_cast<int>(t.matches.size()) == t.abort_at_match) return scan_step::abort;
        t.matches.push_back(start);
        ++t.matches_since_check;
        for (std::size_t i = 0; i < t.replacement.size(); ++i)
            t.memory[(start + i) % t.memory.size()] = static_cast<std::uint8_t>(t.replacement[i]);
        return scan_step::go_on;
    }
    static std::uint32_t live_version(void* c) { return static_cast<std::uint32_t>(static_cast<test_machine*>(c)->epoch()); }
    scan_hooks hooks() { return {this, read, key_waiting, key_pressed, matched, live_version}; }
};

struct both_ways {
    test_machine literal, fast;
    scan_end literal_end{}, fast_end{};
};

// The fast scan first; then the literal loop over the same bytes, each live
// byte as the fast scan found it when it passed by.
both_ways scan_both(const test_machine& machine, scan_space space, const std::string& pattern, std::uint64_t first,
                    std::uint32_t buffer_bytes = 600) {
    both_ways r{machine, machine, {}, {}};
    const auto* p = reinterpret_cast<const std::uint8_t*>(pattern.data());
    const int n = static_cast<int>(pattern.size());
    std::vector<std::uint8_t> buffer(buffer_bytes);
    space.live = machine.live.data();
    space.live_count = static_cast<int>(machine.live.size());
    space.buffer = buffer.data();
    space.buffer_bytes = buffer_bytes;
    r.fast_end = scan_memory(space, r.fast.hooks(), p, n, first);
    r.literal.replay = &r.fast.checks;
    r.literal_end = literal_scan(space, r.literal.hooks(), p, n, first);
    return r;
}

void expect_same(const both_ways& r, const std::string& what) {
    EXPECT_EQ(r.fast.matches, r.literal.matches) << what;
    EXPECT_EQ(r.fast_end.at.paragraph, r.literal_end.at.paragraph) << what;
    EXPECT_EQ(r.fast_end.at.offset, r.literal_end.at.offset) << what;
    EXPECT_EQ(r.fast_end.aborted, r.literal_end.aborted) << what;
    EXPECT_EQ(r.fast.memory, r.literal.memory) << what;
}

std::vector<std::uint8_t> random_memory(std::mt19937& rng, std::size_t size, const std::string& alphabet) {
    std::vector<std::uint8_t> m(size);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (auto& b : m) b = static_cast<std::uint8_t>(alphabet[pick(rng)]);
    return m;
}

void plant(std::vector<std::uint8_t>& memory, std::size_t at, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) memory[(at + i) % memory.size()] = static_cast<std::uint8_t>(bytes[i]);
}

TEST(memory_scan, matches_the_literal_loop_on_random_memories) {
    std::mt19937 rng(20261222);
    std::size_t matches = 0, aborted = 0, stopped_early = 0, live_matches = 0, live_only_reads = 0;
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t wrap = 1u << (2 + round % 5);  // 4 to 64 paragraphs
        const std::string alphabet = round % 3 == 0 ? "ab" : (round % 3 == 1 ? "abc" : std::string("a\0b", 3));
        test_machine t;
        t.memory = random_memory(rng, wrap * 16u, alphabet);
        std::string pattern;
        const int n = 1 + static_cast<int>(rng() % 7);
        for (int i = 0; i < n; ++i) pattern += alphabet[rng() % alphabet.size()];
        if (round % 6 == 5) {
            pattern += 'z';  // nowhere in memory
        } else {
            plant(t.memory, rng() % t.memory.size(), pattern);                        // anywhere, the wrap included
            plant(t.memory, t.memory.size() - static_cast<std::size_t>(n) / 2, pattern);  // across the wrap
        }
        if (round % 4 == 1) t.replacement = pattern.substr(0, static_cast<std::size_t>(n) / 2 + 1);
        if (round % 4 == 2) t.replacement = std::string(static_cast<std::size_t>(n), alphabet[0]);
        if (round % 5 == 3) t.abort_at_match = static_cast<int>(rng() % 6);
        if (round % 7 == 4) t.key_every_reads = 50;
        std::uint32_t wraps = 3;
        if (round % 2 == 1) {
            // One to three live stretches that change every few key checks,
            // over enough wraps for many rounds of reading only them.
            std::uint32_t at = 8 + static_cast<std::uint32_t>(rng() % 24);
            for (int k = 1 + static_cast<int>(rng() % 3); k > 0 && at + 16 < t.memory.size(); --k) {
                const std::uint32_t size = 1 + static_cast<std::uint32_t>(rng() % 8);
                t.live.push_back({at, std::min<std::uint32_t>(size, static_cast<std::uint32_t>(t.memory.size()) - 8 - at)});
                at += size + 1 + static_cast<std::uint32_t>(rng() % (t.memory.size() / 2));
            }
            // Live bytes hold an 'h' now and then, which the rest of memory
            // never holds: most searches can then match only there.
            t.live_alphabet = alphabet + "hhh";
            if (round % 4 != 1) pattern[rng() % pattern.size()] = 'h';
            t.live_seed = static_cast<std::uint32_t>(rng());
            t.epoch_every = 1 + static_cast<std::uint32_t>(rng() % 6);
            wraps = 3 + static_cast<std::uint32_t>(rng() % 1500);
        }
        const scan_space space{wrap, wrap * wraps + rng() % (2 * wrap)};
        const std::uint64_t first = rng() % (space.end_paragraph + 2);
        const auto r = scan_both(t, space, pattern, first, 512 + static_cast<std::uint32_t>(rng() % 1500));
        expect_same(r, "round " + std::to_string(round) + " pattern " + pattern);
        matches += r.fast.matches.size();
        aborted += r.fast_end.aborted ? 1 : 0;
        stopped_early += r.fast.reads < r.literal.reads / 2 ? 1 : 0;
        if (!t.live.empty()) {
            for (const std::uint64_t m : r.fast.matches)
                for (std::uint64_t i = 0; i < pattern.size(); ++i)
                    if (t.is_live((m + i) % t.memory.size())) {
                        ++live_matches;
                        break;
                    }
            live_only_reads += r.fast.reads < r.literal.reads / 4 ? 1 : 0;
        }
    }
    // The rounds cover what they are meant to.
    EXPECT_GT(matches, 2000u);
    EXPECT_GT(aborted, 20u);
    EXPECT_GT(stopped_early, 40u);
    EXPECT_GT(live_matches, 1000u);   // matches that take in live bytes
    EXPECT_GT(live_only_reads, 30u);  // rounds that mostly read only the live stretches
}

TEST(memory_scan, restarts_after_a_failed_partial_match_and_never_overlaps) {
    struct scan_case {
        const char* name;
        std::string memory;  // at the start of a 2-paragraph space, the rest zero
        std::string pattern;
        std::vector<std::uint64_t> first_wrap;  // the matches of the first wrap
    };
    const scan_case cases[] = {
        {"inside a failed partial match", "aaab", "aab", {1}},
        {"overlapping candidates", "aaaaa", "aa", {0, 2}},
        {"restart several bytes back", "abababac", "ababac", {2}},
        {"across the paragraph boundary", std::string(14, 'x') + "abcd", "abcd", {14}},
    };
    for (const scan_case& c : cases) {
        test_machine t;
        t.memory.assign(32, 0);
        plant(t.memory, 0, c.memory);
        const auto r = scan_both(t, {2, 2}, c.pattern, 0);
        expect_same(r, c.name);
        EXPECT_EQ(r.fast.matches, c.first_wrap) << c.name;
        EXPECT_FALSE(r.fast_end.aborted);
        EXPECT_EQ(r.fast_end.at.paragraph, 2u) << c.name;
    }
}

TEST(memory_scan, finds_a_match_only_when_it_ends_before_the_last_paragraph) {
    test_machine t;
    t.memory.assign(64, 0);  // four paragraphs
    plant(t.memory, 60, "wxyz");  // the last four bytes of every wrap
    for (const std::uint64_t end : {4u, 5u, 8u, 9u}) {
        const auto r = scan_both(t, {4, end}, "wxyz", 0);
        expect_same(r, "end " + std::to_string(end));
        EXPECT_EQ(r.fast.matches.size(), end / 4) << end;
    }
    plant(t.memory, 62, "wxyz");  // now across the wrap: its second half at 0
    const auto crossing = scan_both(t, {4, 9}, "wxyz", 0);
    expect_same(crossing, "across the wrap");
    EXPECT_EQ(crossing.fast.matches, (std::vector<std::uint64_t>{62, 126}));
}

TEST(memory_scan, an_empty_pattern_scans_one_paragraph) {
    test_machine t;
    t.memory.assign(64, 0);
    const auto r = scan_both(t, {4, 100}, "", 7);
    expect_same(r, "empty");
    EXPECT_EQ(r.fast_end.at.paragraph, 8u);
    EXPECT_TRUE(r.fast.matches.empty());
}

TEST(memory_scan, checks_for_a_key_after_each_match_and_after_every_16_kib_read) {
    // A replace-all over memory thick with matches, then a search over
    // memory with none: the cheap key check comes between any two matches
    // and at least every 1024 paragraphs read.
    test_machine t;
    t.memory.assign(65536u * 16u, 'x');
    for (std::size_t at = 0; at < t.memory.size(); at += 40) plant(t.memory, at, "ab");
    t.replacement = "ab";
    const scan_space space{65536, 65536u * 3u};
    const auto thick = scan_both(t, space, "ab", 0, scan_check_paragraphs * 16 + 256);
    expect_same(thick, "thick");
    EXPECT_EQ(thick.fast.matches.size(), 3u * ((t.memory.size() + 39) / 40));
    EXPECT_LE(thick.fast.most_matches_between_checks, 1);
    const auto none = scan_both(t, space, "abc", 0, scan_check_paragraphs * 16 + 256);
    EXPECT_TRUE(none.fast.matches.empty());
    EXPECT_LE(none.fast.most_reads_between_checks, scan_check_paragraphs * 16u);
}

TEST(memory_scan, the_full_space_with_the_longest_pattern_and_replacements) {
    // The real wrap of 65536 paragraphs, a few wraps long.
    std::mt19937 rng(7);
    test_machine t;
    t.memory = random_memory(rng, 65536u * 16u, "abcd");
    std::string pattern(256, 'a');
    pattern[255] = 'b';
    plant(t.memory, 0x10000, pattern);
    plant(t.memory, t.memory.size() - 100, pattern);  // across the wrap
    t.replacement = "ab";  // shorter: the scan then finds nothing more
    const auto r = scan_both(t, {65536, 65536u * 12u + 5u}, pattern, 65530, scan_check_paragraphs * 16 + 256);
    expect_same(r, "full space");
    EXPECT_EQ(r.fast.matches.size(), 2u);
    EXPECT_LT(r.fast.reads, 4u * 1024u * 1024u);  // it stopped after one quiet wrap
}

}  // namespace
