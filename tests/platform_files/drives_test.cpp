// The drive map: DOS paths to host paths and back, 8.3 names and aliases.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/common/drives.h"
#include "platform/common/short_names.h"
#include "platform/dos.h"
#include "tests/platform_files/host_tree.h"

namespace {

using test_files::cwd_guard;
using test_files::host_tree;

class drive_map : public ::testing::Test {
protected:
    host_tree tree;
    void SetUp() override {
        tree.write("Sub/File.txt", "x");
        tree.write("long name.text", "x");
        tree.write("readme.txt", "lower");
        tree.write("README.TXT", "upper");
        tree.write("a.tar.gz", "x");
        tree.write(".profile", "x");
        dos::drives::clear_all();
        dos::drives::set('C', tree.root);
        dos::drives::set('d', tree.path("Sub"));
    }
    void TearDown() override { dos::drives::clear_all(); }
};

TEST_F(drive_map, translates_dos_paths_to_host_paths) {
    cwd_guard in_sub(tree.path("Sub"));  // the current drive is then D:, the longest root holding it
    const struct {
        const char* dos;
        const char* host;  // relative to the tree
    } cases[] = {
        {"C:\\SUB\\FILE.TXT", "Sub/File.txt"},          // case-insensitive per part
        {"c:/Sub/File.txt", "Sub/File.txt"},            // either separator, lower-case drive
        {"C:\\SUB\\..\\..\\..\\SUB", "Sub"},            // ".." never climbs above the drive's root
        {"C:\\.\\SUB\\.\\NEW.TXT", "Sub/NEW.TXT"},      // a missing last part is kept as written
        {"C:\\NOWHERE\\NEW.TXT", "NOWHERE/NEW.TXT"},
        {"FILE.TXT", "Sub/File.txt"},                   // relative to the current directory
        {"..\\README.TXT", "Sub/README.TXT"},           // ... and never above its drive's root
        {"\\FILE.TXT", "Sub/File.txt"},                 // from the current drive's root
        {"C:README.TXT", "README.TXT"},                 // another drive's relative path starts at its root
        {"D:\\", "Sub"},
        {"C:\\README.TXT", "README.TXT"},               // the name whose 8.3 name it is,
        {"C:\\Readme.Txt", "README.TXT"},               // whichever case is typed
        {"C:\\readme.txt", "README.TXT"},
        {"C:\\README~1.TXT", "readme.txt"},             // the alias of the name that lost that 8.3 name
        {"C:\\LONGNA~1.TEX", "long name.text"},
        {"C:\\long NAME.text", "long name.text"},       // a long name in another case
        {"C:\\ATAR~1.GZ", "a.tar.gz"},
        {"C:\\PROFIL~1", ".profile"},
    };
    for (const auto& c : cases) {
        std::string host;
        ASSERT_TRUE(dos::drives::to_host(c.dos, host)) << c.dos;
        EXPECT_EQ(host, tree.path(c.host)) << c.dos;
    }
}

TEST_F(drive_map, refuses_missing_drives_and_results_that_do_not_fit) {
    std::string host = "unchanged";
    EXPECT_FALSE(dos::drives::to_host("Q:\\ANY.TXT", host));
    EXPECT_EQ(dos::error_code(), ENODEV);
    EXPECT_FALSE(dos::drives::to_host("[:\\ANY.TXT", host));  // a sign, not a drive letter
    EXPECT_EQ(dos::error_code(), ENODEV);
    EXPECT_EQ(host, "unchanged");

    const std::string deep = "C:\\" + std::string(dos::drives::max_host_path, 'A');
    EXPECT_FALSE(dos::drives::to_host(deep.c_str(), host));
    EXPECT_EQ(dos::error_code(), ENAMETOOLONG);
}

TEST_F(drive_map, gives_every_host_path_a_dos_name_that_leads_back_to_it) {
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"", "C:\\"},
        {"README.TXT", "C:\\README.TXT"},
        {"readme.txt", "C:\\README~1.TXT"},  // typed as it is, it would reach README.TXT
        {"long name.text", "C:\\long name.text"},
        {"Sub/File.txt", "D:\\File.txt"},  // the drive with the longest root that holds it
        {"Sub", "D:\\"},
    };
    for (const auto& c : cases) {
        char dos_path[128];
        ASSERT_TRUE(dos::drives::to_dos(tree.path(c.host), dos_path, sizeof dos_path)) << c.host;
        EXPECT_STREQ(dos_path, c.dos);
        std::string back;
        ASSERT_TRUE(dos::drives::to_host(dos_path, back));
        EXPECT_EQ(back, c.host[0] == 0 ? tree.root : tree.path(c.host)) << dos_path;
    }

    char small[8];
    EXPECT_FALSE(dos::drives::to_dos(tree.path("README.TXT"), small, sizeof small));
    EXPECT_EQ(dos::error_code(), ENAMETOOLONG);
    dos::drives::set('C', "");
    EXPECT_FALSE(dos::drives::to_dos(tree.path("README.TXT"), small, sizeof small));  // no drive holds it
}

// Host names that differ only in case: each DOS name, typed in any case,
// reaches one of them, the one that find lists under that name, and every
// one of them has a DOS name that leads back to it.
TEST(drive_map_cases, one_dos_name_reaches_one_host_file_whichever_case_is_typed) {
    host_tree tree;
    for (const char* name : {"dup.txt", "DUP.TXT", "Dup.Txt", "long name.text", "Long Name.text", "LONG NAME.TEXT"})
        tree.write(name, name);
    dos::drives::clear_all();
    dos::drives::set('X', tree.root);
    const struct {
        const char* typed;
        const char* host;
    } cases[] = {
        {"X:\\DUP.TXT", "DUP.TXT"}, {"X:\\dup.txt", "DUP.TXT"}, {"X:\\Dup.Txt", "DUP.TXT"}, {"X:\\dUP.txt", "DUP.TXT"},
        {"X:\\DUP~1.TXT", "Dup.Txt"}, {"X:\\dup~2.txt", "dup.txt"},
        // Long names: the first in byte order, the others by their aliases.
        {"X:\\long name.text", "LONG NAME.TEXT"}, {"X:\\Long Name.text", "LONG NAME.TEXT"},
        {"X:\\LONGNA~1.TEX", "LONG NAME.TEXT"}, {"X:\\longna~2.tex", "Long Name.text"}, {"X:\\LONGNA~3.TEX", "long name.text"},
    };
    for (const auto& c : cases) {
        std::string host;
        ASSERT_TRUE(dos::drives::to_host(c.typed, host)) << c.typed;
        EXPECT_EQ(host, tree.path(c.host)) << c.typed;
    }
    // What find lists leads to the file it describes, and so does the DOS
    // name of each host file.
    std::map<std::string, std::string> listed;  // DOS name -> the file's text, which is its host name
    dos::find_record r{};
    for (int status = dos::find_first("X:\\*.*", r, 0); status == 0; status = dos::find_next(r)) {
        std::string host;
        ASSERT_TRUE(dos::drives::to_host(("X:\\" + std::string(r.name)).c_str(), host));
        listed[r.name] = host.substr(tree.root.size() + 1);
    }
    EXPECT_EQ(listed, (std::map<std::string, std::string>{{"DUP.TXT", "DUP.TXT"},
                                                           {"DUP~1.TXT", "Dup.Txt"},
                                                           {"DUP~2.TXT", "dup.txt"},
                                                           {"LONGNA~1.TEX", "LONG NAME.TEXT"},
                                                           {"LONGNA~2.TEX", "Long Name.text"},
                                                           {"LONGNA~3.TEX", "long name.text"}}));
    dos::find_record plain{};
    ASSERT_EQ(dos::find_first("X:\\dup.txt", plain, 0), 0);
    EXPECT_STREQ(plain.name, "DUP.TXT");
    for (const char* name : {"dup.txt", "DUP.TXT", "Dup.Txt", "long name.text", "Long Name.text", "LONG NAME.TEXT"}) {
        char dos_path[64];
        ASSERT_TRUE(dos::drives::to_dos(tree.path(name), dos_path, sizeof dos_path)) << name;
        std::string back;
        ASSERT_TRUE(dos::drives::to_host(dos_path, back)) << dos_path;
        EXPECT_EQ(back, tree.path(name)) << dos_path;
    }
    dos::drives::clear_all();
}

TEST(drive_environment, maps_c_to_the_root_unless_told_otherwise) {
    host_tree tree;
    ::unsetenv("KAVRIL_DRIVE_C");
    ::setenv("KAVRIL_DRIVE_E", tree.root.c_str(), 1);
    dos::drives::configure_from_environment();
    std::string host;
    EXPECT_TRUE(dos::drives::to_host("C:\\TMP", host));
    EXPECT_EQ(host, "/tmp");
    EXPECT_TRUE(dos::drives::exists('e'));
    EXPECT_FALSE(dos::drives::exists('D'));

    ::setenv("KAVRIL_DRIVE_C", "", 1);  // an empty value removes the drive
    dos::drives::configure_from_environment();
    EXPECT_FALSE(dos::drives::exists('C'));
    ::unsetenv("KAVRIL_DRIVE_C");
    ::unsetenv("KAVRIL_DRIVE_E");
    dos::drives::clear_all();
}

TEST(short_names, valid_names_show_upper_cased_and_others_get_numbered_aliases) {
    host_tree tree;
    for (const char* name : {"Makefile", "notes.txt", "longfilename1.txt", "longfilename2.txt", "LONGFI~1.TXT",
                             "caf\xC3\xA9.txt", "a+b.c", "x.jpeg", "...", "build-h2"})
        tree.write(name, "");
    std::vector<dos::short_names::entry> entries;
    ASSERT_TRUE(dos::short_names::list(tree.root, entries));
    std::map<std::string, std::string> dos_of;
    for (const auto& e : entries) dos_of[e.host] = e.dos;
    const std::map<std::string, std::string> expected = {
        {"Makefile", "MAKEFILE"},
        {"notes.txt", "NOTES.TXT"},
        {"LONGFI~1.TXT", "LONGFI~1.TXT"},          // a real name keeps its own form
        {"longfilename1.txt", "LONGFI~2.TXT"},     // so the aliases go round it, in sorted order
        {"longfilename2.txt", "LONGFI~3.TXT"},
        {"caf\xC3\xA9.txt", "CAF~1.TXT"},          // characters DOS does not have are left out
        {"a+b.c", "AB~1.C"},
        {"x.jpeg", "X~1.JPE"},
        {"...", "_~1"},
        {"build-h2", "BUILD-H2"},
    };
    EXPECT_EQ(dos_of, expected);
}

TEST(short_names, numbers_many_aliases_of_one_stem_in_order_around_real_names) {
    host_tree tree;
    char name[32];
    for (int i = 0; i < 120; ++i) {
        std::snprintf(name, sizeof name, "longfilename%03d.txt", i);
        tree.write(name, "");
    }
    tree.write("LONGF~10.TXT", "");  // a real name that an alias would take
    std::vector<dos::short_names::entry> entries;
    ASSERT_TRUE(dos::short_names::list(tree.root, entries));
    ASSERT_EQ(entries.size(), 121u);
    std::map<std::string, std::string> dos_of;
    for (const auto& e : entries) dos_of[e.host] = e.dos;
    const std::map<std::string, std::string> expected_of = {
        {"longfilename000.txt", "LONGFI~1.TXT"}, {"longfilename008.txt", "LONGFI~9.TXT"},
        {"longfilename009.txt", "LONGF~11.TXT"},  // ~10 is taken
        {"longfilename097.txt", "LONGF~99.TXT"}, {"longfilename098.txt", "LONG~100.TXT"},
        {"longfilename119.txt", "LONG~121.TXT"}, {"LONGF~10.TXT", "LONGF~10.TXT"},
    };
    for (const auto& [host, dos] : expected_of) EXPECT_EQ(dos_of[host], dos) << host;
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].dos, entries[i].dos);  // sorted, no two alike
}

}  // namespace
