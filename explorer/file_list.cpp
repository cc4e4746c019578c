// explorer's main screen: the scan of a range of drives for tofind and the
// paged window over the found files, from which one can be run.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "explorer/explorer.h"
#include "platform/dos.h"

namespace {

constexpr std::int16_t entry_length = 17;  // 16 characters of the path and a line feed
constexpr std::int16_t page_rows = 8;
// Plain files of every kind: read-only, hidden, system, archive.
constexpr std::uint8_t list_mask = 0x27;
// The most entries whose list still has a size in 32 bits.
constexpr std::uint32_t max_entries = UINT32_MAX / entry_length;

const char* mark_above() { return CASIO != 0 ? "\xF6\x9E" : "H"; }
const char* mark_below() { return CASIO != 0 ? "\xF6\x9F" : "B"; }

// "%c:\%s": drive letter, colon, backslash, tofind (20 characters at most).
void drive_pattern(char (&path)[21], int drive) { std::snprintf(path, sizeof path, "%c:\\%s", drive, tofind); }

// Calls `each` with the joined path of every match in the range, in the
// order the drives and the file system deliver them, until it returns
// false.
template <typename F>
void for_each_match(int startdrive, int enddrive, F each) {
    char path[21];
    char execpath[33];  // the directory part of path and a 12-character name
    dos::find_record ff{};
    for (int d = startdrive; d <= enddrive; ++d) {
        drive_pattern(path, d);
        for (int found = dos::find_first_name(path, ff, list_mask); found == 0; found = dos::find_next(ff)) {
            returnfindpath(path, execpath, sizeof execpath, ff);
            if (!each(execpath)) return;
        }
    }
}

// 16 characters of the path, cut or padded with spaces, and a line feed.
void make_entry(char* entry, const char* execpath) {
    const std::size_t length = std::strlen(execpath);
    for (std::size_t i = 0; i < 16; ++i) entry[i] = i < length ? execpath[i] : ' ';
    entry[16] = '\n';
}

// The list built by counting first: count, allocate at the exact size, fill.
// At most as many entries as were counted are stored (a file that appeared
// since the count is left out), and the number stored is what counts.
char* counted_list(int startdrive, int enddrive, std::uint32_t& numberoffiles) {
    numberoffiles = 0;
    for_each_match(startdrive, enddrive, [&](const char*) { return ++numberoffiles < max_entries; });
    if (numberoffiles == 0) return nullptr;
    auto* list = static_cast<char*>(dos::zalloc(static_cast<std::size_t>(numberoffiles) * entry_length));
    if (list == nullptr) return nullptr;
    std::uint32_t stored = 0;
    for_each_match(startdrive, enddrive, [&](const char* execpath) {
        if (stored == numberoffiles) return false;
        make_entry(list + static_cast<std::size_t>(stored++) * entry_length, execpath);
        return true;
    });
    numberoffiles = stored;
    return list;
}

// The same list from one walk of the drives: the block grows as matches
// come, and ends at its exact size. False when a block could not be had on
// the way; the counted way then decides, with the memory it needs.
bool grown_list(int startdrive, int enddrive, char*& list, std::uint32_t& numberoffiles) {
    list = nullptr;
    numberoffiles = 0;
    std::uint32_t room = 0;
    bool ok = true;
    for_each_match(startdrive, enddrive, [&](const char* execpath) {
        if (numberoffiles == room) {
            const std::uint32_t more = room < max_entries / 2 ? (room < 64 ? 64 : room * 2) : max_entries;
            if (more == room) return false;  // the most a list can hold
            auto* bigger = static_cast<char*>(dos::zalloc(static_cast<std::size_t>(more) * entry_length));
            if (bigger == nullptr) return ok = false;
            if (list != nullptr) std::memcpy(bigger, list, static_cast<std::size_t>(numberoffiles) * entry_length);
            dos::zfree(list);
            list = bigger;
            room = more;
        }
        make_entry(list + static_cast<std::size_t>(numberoffiles++) * entry_length, execpath);
        return true;
    });
    if (ok && numberoffiles > 0 && numberoffiles < room) {
        if (auto* exact = static_cast<char*>(dos::zalloc(static_cast<std::size_t>(numberoffiles) * entry_length))) {
            std::memcpy(exact, list, static_cast<std::size_t>(numberoffiles) * entry_length);
            dos::zfree(list);
            list = exact;
        }
    }
    if (!ok || numberoffiles == 0) {
        dos::zfree(list);
        list = nullptr;
    }
    return ok;
}

}  // namespace

std::int16_t explorerP(int startdrive, int enddrive) {
    dos::clear_screen();
    dos::console_flush();
    char* listoffiles = nullptr;
    std::uint32_t numberoffiles = 0;
    if (!grown_list(startdrive, enddrive, listoffiles, numberoffiles)) {
        listoffiles = counted_list(startdrive, enddrive, numberoffiles);
        if (listoffiles == nullptr && numberoffiles > 0) {
            dos::clear_screen();
            print("Not enougth memory for list of files %lu", static_cast<unsigned long>(numberoffiles));
            anykey();
            return -1;
        }
    }
    // An empty result still gets its window, which needs no entry to work.
    return display_list(listoffiles, entry_length, numberoffiles, page_rows, 0);
}

namespace {

// Asks whether to run the entry at `entry` (its text without the padding
// spaces) and runs it; returns when the run failed or was declined. A
// space inside belongs to the path: a host directory typed in the pattern
// may have one, and the path cut there would name another program.
void offer_run(const char* entry, std::int16_t entrylength) {
    char name[22];
    std::size_t n = 0;
    const std::size_t text_length = entrylength > 1 ? static_cast<std::size_t>(entrylength - 1) : 0;
    while (n < text_length && n < 16 && entry[n] != '\n') {
        name[n] = entry[n];
        ++n;
    }
    while (n > 0 && name[n - 1] == ' ') --n;
    name[n] = 0;
    print("\n\nRun %s ?", name);
    if (!keys::is_cancel(anykey())) execute(name);
}

// An empty result: a lone row letter would tell nothing, so the window
// says what was looked for and which keys lead on (rows 1 to 7, clear of
// the marks' column).
void show_no_match() {
    dos::go_to(1, 1);
    print("No file matches\n%s\n\nF1 other drives\nF2 other pattern\nF5 file operations\nEsc leave", tofind);
}

}  // namespace

std::int16_t display_list(char* thelist, std::int16_t entrylength, std::uint32_t n_entry,
                          std::int16_t linesperscreen, std::uint32_t start) {
    if (entrylength > 21) {
        put_text("ERROR calling function display_list");
        anykey();
        dos::exit_program(1);
    }
    const std::uint64_t width = entrylength > 0 ? static_cast<std::uint64_t>(entrylength) : 1;
    const std::uint64_t list_size = width * n_entry;
    bool drawn = false;
    std::uint32_t holdstart = start;
    dos::clear_screen();
    for (;;) {
        if (n_entry == 0 && !drawn) {
            show_no_match();
            drawn = true;
        } else if (!drawn || start != holdstart) {
            dos::go_to(1, 1);
            put_text("A  ");
            const std::uint32_t first = static_cast<std::uint32_t>(start / width);
            char linem[22];
            for (std::int16_t k = 1; k <= linesperscreen && first + static_cast<std::uint64_t>(k) <= n_entry; ++k) {
                std::memcpy(linem, thelist + (first + static_cast<std::size_t>(k) - 1) * width, width);
                linem[width] = 0;
                if (k == linesperscreen) linem[width - 1] = 0;  // no line feed: the screen must not scroll
                if (k == linesperscreen || first + static_cast<std::uint64_t>(k) == n_entry)
                    put_text(linem);
                else
                    print("%s%c  ", linem, 'A' + k);
            }
            holdstart = start;
            drawn = true;
        }
        dos::go_to(20, 1);
        put_text(start >= width ? mark_above() : " ");
        dos::go_to(20, 8);
        put_text(start + 9 * width <= list_size ? mark_below() : " ");

        const dos::key_code key = anykey();
        if (keys::is_cancel(key)) {
            dos::zfree(thelist);
            put_text("\n\nExiting...");
            hand_back();
            dos::exit_program(1);
        }
        if (key == keys::F1 || key == keys::F2) {
            dos::zfree(thelist);
            return static_cast<std::int16_t>(key);
        }
        if (key == keys::F5) {
            dos::zfree(thelist);  // the file operations never come back to it
            file_ops();
        }
        if (key == keys::UP) {
            if (start >= width) start -= static_cast<std::uint32_t>(width);
            continue;
        }
        if (key == keys::DOWN) {
            if (start + 9 * width <= list_size) start += static_cast<std::uint32_t>(width);
            continue;
        }
        const int row = (key & 0xFF) - 'A';
        if (row < 0 || row > 7 || row >= linesperscreen || start / width + static_cast<std::uint64_t>(row) >= n_entry)
            continue;
        offer_run(thelist + start + static_cast<std::size_t>(row) * width, entrylength);
        dos::clear_screen();
        drawn = false;
    }
}
