// find_first / find_next: DOS wildcards, attribute masks and the record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/common/drives.h"
#include "platform/common/wildcards.h"
#include "platform/dos.h"
#include "tests/platform_files/host_tree.h"

namespace {

using test_files::host_tree;

// The directory bit 0x10 and the volume label bit 0x08 are absent, so a search with this mask
// leaves directories out.
constexpr std::uint8_t all_files = 0x27;  // normal, read-only, hidden, system, archive
// 0x27 with the directory bit 0x10 added; the label bit 0x08 stays clear.
constexpr std::uint8_t files_and_dirs = 0x37;

// Passes the same record back to find_next until a call returns nonzero, since the record ties the
// calls to one search. A search that fails at once and one that matches nothing both give an empty
// list; a caller that must tell them apart reads dos::error_code() before the next search.
std::vector<std::string> find_all(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    dos::find_record r{};
    for (int rc = dos::find_first(pattern.c_str(), r, mask); rc == 0; rc = dos::find_next(r)) names.emplace_back(r.name);
    return names;
}

// The same with find_first_name; the host leaves every other field 0.
std::vector<std::string> find_all_names(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    dos::find_record r{};
    for (int rc = dos::find_first_name(pattern.c_str(), r, mask); rc == 0; rc = dos::find_next(r)) {
        names.emplace_back(r.name);
        // The OR is 0 only when all four fields are 0, so one check covers them.
        EXPECT_EQ(r.attrib | r.time | r.date | r.size, 0u) << r.name;
    }
    return names;
}

// Takes the first match only. A failed search is reported, but the record is still returned,
// because an ASSERT cannot be used in a function that returns a value.
dos::find_record find_one(const std::string& pattern, std::uint8_t mask) {
    dos::find_record r{};
    EXPECT_EQ(dos::find_first(pattern.c_str(), r, mask), 0) << pattern;
    return r;
}

// The arguments are local wall-clock time, the form in which the DOS date and time fields are
// compared below. A failing ASSERT here leaves only this helper, not the test that called it.
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving time applies on that date; a
    // fixed 0 could shift a summer time by an hour.
    local.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

TEST(wildcards, match_as_the_dos_find_service_does) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README", true},       {"*.*", "PROG.EXE", true},     {"*.exe", "PROG.EXE", true},
        {"*.EXE", "PROG.COM", false},  {"*", "README", true},         {"*", "PROG.EXE", false},
        {"*.", "README", true},        {"*.", "PROG.EXE", false},     {"P*.E*", "PROG.EXE", true},
        {"?", "A", true},              {"?", "AB", false},            {"??????", "AB", true},
        {"A*Z.TXT", "ABC.TXT", true},  // what follows "*" in its field is ignored
        {"*.TX", "NOTES.TXT", false},  {"NOTES.TXT", "notes.txt", true}, {"LONGFILENAME.TXT", "LONGFILE.TXT", true},
        {"*.*", "..", true},           {"*.*", ".", true},            {"*.EXE", "..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::wildcards::matches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// Every character a DOS name may hold, and the brackets, in the name and
// in the extension: a letter matches itself in either case, anything else
// only itself (the neighbours of the letters, "@[`{", do not fold).
TEST(wildcards, fold_every_letter_and_no_other_character) {
    std::string allowed = "!#$%&'()-@^_`{}~[]";
    for (char c = '0'; c <= '9'; ++c) allowed += c;
    for (char c = 'A'; c <= 'Z'; ++c) allowed += {c, static_cast<char>(c - 'A' + 'a')};
    // The expected answer is worked out apart from the matcher: equal characters match, and
    // otherwise the pattern character must be a letter whose upper-case form equals the other's.
    const auto same_letter = [](char a, char b) {
        const auto folded = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        return a == b || (std::isalpha(static_cast<unsigned char>(a)) != 0 && folded(a) == folded(b));
    };
    // 80 characters make 6400 pairs, each tried in two forms, so mismatches are collected and
    // reported once instead of one by one.
    std::vector<std::string> wrong;
    for (const char p : allowed) {
        for (const char n : allowed) {
            const bool expected = same_letter(p, n);
            // The wildcards accept the rest of each name, so the single character under test
            // decides the result, once at the start of the name and once at the start of the
            // extension.
            const std::pair<std::string, std::string> forms[] = {
                {std::string(1, p) + "*.*", std::string(1, n) + "X.TXT"},
                {"*." + std::string(1, p) + "??", "NAME." + std::string(1, n) + "IP"},
            };
            for (const auto& [pattern, name] : forms)
                if (dos::wildcards::matches(pattern, name) != expected) wrong.push_back(pattern + " vs " + name);
        }
    }
    // front() on an empty vector would be undefined, but the streamed message is evaluated only
    // when the check fails, and then there is at least one entry.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    EXPECT_TRUE(dos::wildcards::matches("*.zip", "PHOTOS.ZIP"));
}

// Each test gets its own small host directory, mapped as drive C:. The files cover lower and upper
// case, no extension, read-only by mode, hidden by a leading dot, and a subdirectory.
class find_files : public ::testing::Test {
protected:
    host_tree tree;
    void SetUp() override {
        tree.write("prog.exe", "12345");
        tree.write("TOOL.EXE", "");
        tree.write("readme", "");
        tree.write("notes.txt", "", 0444);
        tree.write(".hidden", "");
        tree.make_dir("bin");
        tree.write("bin/run.com", "");
        dos::drives::clear_all();
        dos::drives::set('C', tree.root);
    }
    // The drive table is shared state that outlives the fixture, so the mapping to this tree must
    // not reach the next test.
    void TearDown() override { dos::drives::clear_all(); }
};

// Expected names are in the order of their 8.3 forms, not of creation. NOTES.TXT is read-only yet
// appears with mask 0x00, so that bit needs no asking for, unlike hidden and directory.
TEST_F(find_files, lists_matches_in_name_order_by_pattern_and_mask) {
    const struct {
        const char* pattern;
        std::uint8_t mask;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\*.*", all_files, {"HIDDEN~1", "NOTES.TXT", "PROG.EXE", "README", "TOOL.EXE"}},
        {"C:\\*.*", 0x00, {"NOTES.TXT", "PROG.EXE", "README", "TOOL.EXE"}},  // hidden files only when asked for
        {"C:\\*.*", files_and_dirs, {"BIN", "HIDDEN~1", "NOTES.TXT", "PROG.EXE", "README", "TOOL.EXE"}},  // no "." in a root
        {"C:\\*.exe", all_files, {"PROG.EXE", "TOOL.EXE"}},
        {"c:/*.", all_files, {"HIDDEN~1", "README"}},  // ".hidden" has no extension either
        {"C:\\BIN\\*.*", files_and_dirs, {".", "..", "RUN.COM"}},
        {"C:\\BIN\\*.*", all_files, {"RUN.COM"}},
        {"C:\\Prog.Exe", all_files, {"PROG.EXE"}},
        {"C:\\*.BAT", all_files, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_all(c.pattern, c.mask), c.names) << c.pattern << " mask " << int(c.mask);
}

TEST_F(find_files, fills_the_record_from_the_host_entry) {
    set_mtime(tree.path("prog.exe"), 2024, 3, 5, 13, 47, 22);
    set_mtime(tree.path("readme"), 1975, 6, 1, 12, 0, 0);
    ::truncate(tree.path("TOOL.EXE").c_str(), 5LL << 30);  // sparse: larger than 32 bits can hold

    const dos::find_record prog = find_one("C:\\PROG.EXE", all_files);
    EXPECT_EQ(prog.attrib, dos::FA_ARCH);
    EXPECT_EQ(prog.size, 5u);
    // Hours, minutes and two-second units are packed into 16 bits: 26624 + 1504 + 11 = 28139.
    EXPECT_EQ(prog.time, 13 << 11 | 47 << 5 | 22 / 2);
    // Years count from 1980: 44 << 9 is 22528, and with month 3 and day 5 the sum is 22629.
    EXPECT_EQ(prog.date, (2024 - 1980) << 9 | 3 << 5 | 5);

    const dos::find_record old = find_one("C:\\README", all_files);
    EXPECT_EQ(old.date, 1 << 5 | 1);  // before 1980: 1980-01-01 00:00
    EXPECT_EQ(old.time, 0);

    // The size is capped at the largest 32-bit value; plain truncation of 5 GiB would give
    // 0x40000000, a believable but wrong size.
    EXPECT_EQ(find_one("C:\\TOOL.EXE", all_files).size, 0xFFFFFFFFu);
    EXPECT_EQ(find_one("C:\\NOTES.TXT", all_files).attrib, dos::FA_ARCH | dos::FA_RDONLY);  // even for root
    EXPECT_EQ(find_one("C:\\HIDDEN~1", all_files).attrib, dos::FA_ARCH | dos::FA_HIDDEN);
    const dos::find_record dir = find_one("C:\\BIN", files_and_dirs);
    EXPECT_EQ(dir.attrib, dos::FA_DIREC);
    EXPECT_EQ(dir.size, 0u);
}

// PROG.EXE is removed after the search has begun and would have been the next name; find_next must
// go on to README rather than fail or end early.
TEST_F(find_files, skips_a_file_that_vanished_between_first_and_next) {
    dos::find_record r{};
    ASSERT_EQ(dos::find_first("C:\\*.*", r, 0x00), 0);
    EXPECT_STREQ(r.name, "NOTES.TXT");
    ::unlink(tree.path("prog.exe").c_str());
    ASSERT_EQ(dos::find_next(r), 0);
    EXPECT_STREQ(r.name, "README");
    ASSERT_EQ(dos::find_next(r), 0);
    EXPECT_STREQ(r.name, "TOOL.EXE");
    EXPECT_EQ(dos::find_next(r), -1);
    EXPECT_STREQ(dos::error_message(dos::error_code()), "No more files");
    EXPECT_EQ(dos::find_next(r), -1);  // and stays ended
}

TEST_F(find_files, finds_the_same_names_when_only_names_are_asked_for) {
    tree.write("a rather long program name.exe", "", 0555);
    tree.write("another long program name.exe", "");
    tree.make_dir("a directory.exe");
    tree.make_dir(".config");
    tree.write(".config/settings.ini", "");
    ASSERT_EQ(::symlink("prog.exe", tree.path("link to prog.exe").c_str()), 0);
    ASSERT_EQ(::symlink("bin", tree.path("binlink.exe").c_str()), 0);        // a directory behind a link
    ASSERT_EQ(::symlink("nowhere", tree.path("dangling.exe").c_str()), 0);   // stat finds nothing there
    ASSERT_EQ(::mkfifo(tree.path("pipe.exe").c_str(), 0644), 0);             // a system file
    // Without the execute bit set below, an ordinary user can list the names in this directory but
    // not stat them. Root can still reach them, so the test only demands that both kinds of search
    // agree.
    tree.write("locked/inside.exe", "");
    ::chmod(tree.path("locked").c_str(), 0644);  // listed, but its entries cannot be reached

    for (const char* pattern : {"C:\\*.*", "C:\\*.EXE", "C:\\*.", "C:\\PROG.EXE", "C:\\A*.EXE", "C:\\BIN\\*.*",
                                "C:\\.CONFIG\\*.*", "C:\\LOCKED\\*.*", "C:\\NODIR\\*.*"})
        for (std::uint8_t mask : {0x00, 0x01, 0x02, 0x04, 0x10, 0x16, 0x27, 0x37, 0x3F}) {
            const std::vector<std::string> full = find_all(pattern, mask);
            // Saved now because the names-only search that follows may overwrite the error code.
            const int full_error = dos::error_code();
            EXPECT_EQ(find_all_names(pattern, mask), full) << pattern << " mask " << int(mask);
            EXPECT_EQ(dos::error_code(), full_error) << pattern << " mask " << int(mask);
        }
    // The two directories, one of them reached through binlink.exe, are left out by the mask, and
    // dangling.exe has no target to report. The pipe appears because the mask holds the system
    // bit. Long names lose their spaces and keep six characters before "~1".
    EXPECT_EQ(find_all_names("C:\\*.EXE", all_files),
              (std::vector<std::string>{"ANOTHE~1.EXE", "ARATHE~1.EXE", "LINKTO~1.EXE", "PIPE.EXE", "PROG.EXE", "TOOL.EXE"}));
}

// Two searches are interleaved, each with its own record, so starting or advancing one must not
// disturb the other.
TEST_F(find_files, keeps_searches_apart_and_fails_cleanly) {
    dos::find_record a{}, b{};
    ASSERT_EQ(dos::find_first("C:\\*.EXE", a, all_files), 0);
    ASSERT_EQ(dos::find_first("C:\\BIN\\*.*", b, all_files), 0);
    ASSERT_EQ(dos::find_next(a), 0);
    EXPECT_STREQ(a.name, "TOOL.EXE");
    EXPECT_STREQ(b.name, "RUN.COM");

    const struct {
        const char* pattern;
        std::uint8_t mask;
        int error;
    } failures[] = {
        {"Q:\\*.*", all_files, ENODEV},            // a missing drive
        {"C:\\NODIR\\*.*", all_files, ENOENT},
        {"C:\\PROG.EXE\\*.*", all_files, ENOENT},  // a file is no directory
        {"C:\\BIN\\", all_files, ENOENT},          // no name to look for
        {"C:\\BIN", all_files, ENOENT},            // a directory, not in the mask
        {"C:\\*.*", dos::FA_LABEL, ENOENT},        // no volume label here
    };
    for (const auto& f : failures) {
        dos::find_record r{};
        EXPECT_EQ(dos::find_first(f.pattern, r, f.mask), -1) << f.pattern;
        EXPECT_EQ(dos::error_code(), f.error) << f.pattern;
    }
    dos::find_record garbage{};
    // The search field links a record to its running search; a value that no find_first gave must
    // make find_next return -1.
    garbage.search = 0xDEADBEEF;
    EXPECT_EQ(dos::find_next(garbage), -1);
}

}  // namespace
