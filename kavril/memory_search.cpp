// F2 of the memory tool: search the wrapped address space for a string,
// and optionally overwrite each match with a replacement.
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/memory_scan.h"
#include "kavril/memory_tool.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

// Texts: 181 the search string prompt; 182 the replacement prompt; 183
// before the address (a plain line); 184 the scan start (string); 185 a key
// during the scan (plain line) and 186 where the scan is (double paragraph,
// double offset); 187 a match to replace and 192 a match found (double
// segment, double offset); 188 after a replacement (double bytes written);
// 189 to 191 and 193 to 195, 197 plain lines; 196 where the scan ended
// (double paragraph, double offset).

namespace {

constexpr std::int16_t longest_string = 255;  // string() may store 256 characters
constexpr std::uint64_t last_paragraph = 2258532704;  // the scan ends when the counter reaches it
constexpr std::uint32_t paragraphs_per_wrap = 65536;

struct search {
    char pattern[longest_string + 2] = {};
    int n = 0;
    char replacement[longest_string + 2] = {};
    int m = 0;  // 0: report matches only
    bool replace_all = false;
    memory_address* current = nullptr;
};

void show_line(std::uint16_t text) { put_line(readtxt(text)); }

void read_memory(void*, std::uint64_t at, std::uint8_t* out, std::uint32_t count) {
    dos::peek_block(static_cast<std::uint32_t>(at % (paragraphs_per_wrap * 16ull)), out, count);
}

bool key_may_wait(void*, std::uint64_t) { return dos::key_waiting(); }

std::uint32_t live_version(void*) { return dos::live_memory_version(); }

// The scan's blocks: as large as it uses where memory allows, else smaller.
struct scan_buffer {
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    scan_buffer() {
        for (size = scan_check_paragraphs * 16 + 256; size >= 2 * scan_least_buffer; size /= 2)
            if ((bytes = static_cast<std::uint8_t*>(dos::zalloc(size))) != nullptr) return;
        size = 0;  // the scan's own small block then
    }
    ~scan_buffer() { dos::zfree(bytes); }
    scan_buffer(const scan_buffer&) = delete;
    scan_buffer& operator=(const scan_buffer&) = delete;
};

scan_step key_during_scan(void*, scan_place at) {
    const dos::key_code key = dos::wait_key();
    show_line(185);
    textres::print_text(186, {static_cast<double>(at.paragraph), static_cast<double>(at.offset)});
    return keys::is_cancel(key) ? scan_step::abort : scan_step::go_on;
}

// One match: report it, or replace it as the user decides.
scan_step handle_match(void* context, std::uint64_t start, scan_place) {
    search& s = *static_cast<search*>(context);
    memory_address& at = *s.current;
    at = normalise(static_cast<double>(start));
    if (s.m == 0) {
        textres::print_text(192, {at.segment, at.offset});
    } else {
        textres::print_text(187, {at.segment, at.offset});
        if (!s.replace_all && keys::is_cancel(dos::wait_key())) {
            show_line(191);  // this match is left as it is
        } else {
            const double written = write_memory(s.replacement, s.n, at.segment, at.offset);
            textres::print_text(188, {written});
            if (s.replace_all) {
                show_line(190);
            } else {
                show_line(189);
                if (keys::is_cancel(dos::wait_key())) {
                    show_line(191);
                } else {
                    s.replace_all = true;
                    show_line(190);
                }
            }
        }
    }
    if (s.replace_all) return scan_step::go_on;
    if (keys::is_cancel(dos::wait_key())) return scan_step::abort;
    show_line(193);
    return scan_step::go_on;  // with the byte after the match
}

}  // namespace

void search_memory(memory_address& current) {
    search s;
    s.current = &current;
    dos::clear_screen();
    textres::print_text(181);
    s.n = static_cast<int>(string(s.pattern, longest_string));
    if (s.n == 0) s.pattern[0] = 0;  // a cancelled input leaves an empty search string
    // The search string follows its prompt on the row and may fill it; the
    // replacement starts a row of its own, so only one typed may have.
    textres::print_text_after_line(182);
    s.m = static_cast<int>(string(s.replacement, static_cast<std::int16_t>(s.n - 1)));
    // A shorter replacement is padded with zero bytes: it always covers n bytes.
    std::memset(s.replacement + s.m, 0, sizeof s.replacement - static_cast<std::size_t>(s.m));
    const char* from = readtxt(183);
    put_line(s.m > 0 ? after_line(from) : from);
    read_address(current.segment, current.offset);
    if (ERROR != 0) return;

    dos::clear_screen();
    textres::print_text(184, {static_cast<const char*>(s.pattern)});
    const scan_hooks hooks{&s, read_memory, key_may_wait, key_during_scan, handle_match, live_version};
    scan_range live[scan_most_live_ranges + 1];  // one more than the scan takes: then it reads every wrap whole
    const int live_count = dos::live_memory(live, scan_most_live_ranges + 1);
    scan_buffer buffer;
    const scan_space space{paragraphs_per_wrap, last_paragraph, live, live_count, buffer.bytes, buffer.size};
    // The scan starts at offset 0 of the typed address's paragraph.
    const scan_end end = scan_memory(space, hooks, reinterpret_cast<const std::uint8_t*>(s.pattern), s.n,
                                     static_cast<std::uint64_t>(current.segment));
    show_line(end.aborted ? 195 : 194);
    textres::print_text(196, {static_cast<double>(end.at.paragraph), static_cast<double>(end.at.offset)});
    show_line(197);
    anykey();
}
