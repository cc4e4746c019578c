// The lean naming of a directory's entries (front-coded runs, merged) held
// against the reference that sorted every name as a string: the same 8.3
// names, kinds and order, on directories made to collide.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/common/drives.h"
#include "platform/common/short_names.h"
#include "platform/dos.h"
#include "reference_short_names.h"
#include "tests/platform_files/host_tree.h"

namespace {

using test_files::host_tree;

// Names that share stems, differ only in case, look like aliases, or
// cannot be 8.3 names at all, so that aliases collide across stems.
std::string random_name(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto recase = [&](std::string s) {
        for (char& c : s)
            if (pick(2) == 0) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
        return s;
    };
    char text[96];
    switch (pick(9)) {
    case 0: std::snprintf(text, sizeof text, "file%d.txt", pick(40)); return recase(text);
    case 1: std::snprintf(text, sizeof text, "longfilename%d.txt", pick(300)); return recase(text);
    case 2: std::snprintf(text, sizeof text, "LONGFI~%d.TXT", pick(12)); return recase(text);
    case 3: std::snprintf(text, sizeof text, "aprog%s~%d.exe", pick(2) ? "r" : "", pick(15)); return recase(text);
    case 4: std::snprintf(text, sizeof text, "a program, number %d.exe", pick(2000)); return text;
    case 5: std::snprintf(text, sizeof text, ".hidden%d", pick(20)); return text;
    case 6: std::snprintf(text, sizeof text, "caf\xC3\xA9 %d.tar.gz", pick(30)); return text;
    case 7: std::snprintf(text, sizeof text, "x%d.jpeg", pick(50)); return recase(text);
    default: std::snprintf(text, sizeof text, "photo 2026-12-%02d holiday at the sea %03d.jpg", pick(31), pick(200));
        return text;
    }
}

void fill(const host_tree& tree, std::mt19937& random, int count) {
    std::set<std::string> made;
    while (static_cast<int>(made.size()) < count) {
        const std::string name = random_name(random);
        if (!made.insert(name).second) continue;
        const int fd = ::open(tree.path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
}

void expect_same_as_reference(const std::string& dir) {
    std::vector<dos::short_names::entry> lean, reference;
    ASSERT_TRUE(dos::short_names::list(dir, lean));
    ASSERT_TRUE(reference_short_names::list(dir, reference));
    ASSERT_EQ(lean.size(), reference.size());
    for (std::size_t i = 0; i < lean.size(); ++i) {
        EXPECT_EQ(lean[i].host, reference[i].host) << i;
        EXPECT_EQ(lean[i].dos, reference[i].dos) << reference[i].host;
        EXPECT_EQ(lean[i].type, reference[i].type) << reference[i].host;
    }
}

TEST(lean_naming, gives_the_reference_names_on_small_colliding_directories) {
    std::mt19937 random(2026);
    for (int round = 0; round < 40; ++round) {
        host_tree tree;
        fill(tree, random, 1 + static_cast<int>(random() % 300));
        expect_same_as_reference(tree.root);
        if (HasFailure()) return;
    }
}

// The 8.3 names a search of names gives for `pattern` in `dir` on drive D:.
std::vector<std::string> searched(const std::string& dir, const char* pattern, std::uint8_t mask) {
    dos::drives::clear_all();
    dos::drives::set('D', dir);
    std::vector<std::string> found;
    dos::find_record r{};
    for (int rc = dos::find_first_name(pattern, r, mask); rc == 0; rc = dos::find_next(r)) found.emplace_back(r.name);
    dos::drives::clear_all();
    return found;
}

// Aliases of two stems meeting from number 10 on, where the second stem
// comes after the first has given its tenth; a valid name with a "~" that
// an alias would take, beside its case variant; dot files, a directory and
// names the patterns leave out.
TEST(lean_naming, gives_the_reference_names_where_aliases_of_two_stems_meet) {
    host_tree tree;
    std::vector<std::string> names = {"ABCDE~13.TXT", "abcde~13.txt", ".hidden abcde.txt", "readme", "Xyz.Txt", "xyz.txt"};
    for (int i = 0; i < 12; ++i) names.push_back("abcde" + std::string(static_cast<std::size_t>(i + 1), ' ') + ".txt");
    for (int i = 1; i <= 14; ++i) names.push_back("abcdef long " + std::to_string(i) + ".txt");
    for (int i = 1; i <= 3; ++i) names.push_back("abcdef long " + std::to_string(i) + ".exe");
    for (const std::string& name : names) tree.write(name, "");
    tree.make_dir("abcdef directory.txt");
    expect_same_as_reference(tree.root);

    std::vector<dos::short_names::entry> reference;
    ASSERT_TRUE(reference_short_names::list(tree.root, reference));
    const auto ends_txt = [](const std::string& dos) { return dos.size() > 4 && dos.substr(dos.size() - 4) == ".TXT"; };
    const auto tenth_on = [](const std::string& dos) { return dos.rfind("ABCDE~1", 0) == 0 && dos.find('.') <= 8; };
    const auto any = [](const std::string&) { return true; };
    const struct {
        const char* pattern;
        std::uint8_t mask;
        bool (*matches)(const std::string& dos);
    } searches[] = {{"D:\\*.TXT", 0x21, ends_txt}, {"D:\\ABCDE~1?.*", 0x37, tenth_on}, {"D:\\*.*", 0x37, any}};
    for (const auto& search : searches) {
        std::vector<std::string> expected;
        for (const auto& e : reference) {
            const bool hidden = e.host[0] == '.', directory = e.host == "abcdef directory.txt";
            if ((hidden && (search.mask & 0x02) == 0) || (directory && (search.mask & 0x10) == 0)) continue;
            if (search.matches(e.dos)) expected.push_back(e.dos);
        }
        EXPECT_EQ(searched(tree.root, search.pattern, search.mask), expected) << search.pattern;
    }
}

// More names than one run holds, so that the runs' merge decides the order;
// explorer's search of names gives them in the same order.
TEST(lean_naming, gives_the_reference_names_across_many_runs_and_to_a_search) {
    std::mt19937 random(19);
    host_tree tree;
    fill(tree, random, 40000);
    expect_same_as_reference(tree.root);

    std::vector<dos::short_names::entry> reference;
    ASSERT_TRUE(reference_short_names::list(tree.root, reference));
    std::vector<std::string> expected;
    for (const auto& e : reference)
        if (e.host[0] != '.') expected.push_back(e.dos.substr(0, 12));  // hidden files are left out by the mask
    dos::drives::clear_all();
    dos::drives::set('D', tree.root);
    std::vector<std::string> found;
    dos::find_record r{};
    for (int rc = dos::find_first_name("D:\\*.*", r, 0x21); rc == 0; rc = dos::find_next(r)) found.emplace_back(r.name);
    dos::drives::clear_all();
    EXPECT_EQ(found, expected);
}

}  // namespace
