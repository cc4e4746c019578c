// What a killed rewrite leaves, and what the next program makes of it: a
// rewrite in place is undone by any open of the file (kavril's reader opens
// for reading only), a journal marked done is only removed, and the next
// rewrite removes the new files of killed runs and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/common/drives.h"
#include "platform/common/files.h"
#include "platform/dos.h"
#include "tests/platform_files/host_tree.h"

namespace {

using test_files::host_tree;

class rewrite_recovery : public ::testing::Test {
protected:
    host_tree tree;
    host_tree tmp;
    void SetUp() override {
        dos::drives::clear_all();
        dos::drives::set('C', tree.root);
        ::setenv("TMPDIR", tmp.root.c_str(), 1);
    }
    void TearDown() override {
        dos::drives::clear_all();
        ::unsetenv("TMPDIR");
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tree.root)) names.insert(e.path().filename().string());
        return names;
    }
    std::string read_through_dos(const char* path) {
        const int h = dos::file_open(path, dos::open_mode::read_only);
        EXPECT_GE(h, 5);
        std::string bytes(4096, '\0');
        const std::int32_t n = dos::file_read(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        dos::file_close(h);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
};

void kill_now() { ::raise(SIGKILL); }

// In a child, a rewrite in place of `path` (a hard-linked file) writes
// `bytes` and commits; it is killed before the file services' call
// `kill_at` of the commit (-1: before the commit, after the writes).
void killed_rewrite_in_place(const std::string& bytes, int kill_at, const char* path = "C:\\TEXTS.DAT") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int h = dos::file_create_replacement(path);
        if (h < 0) _exit(2);
        if (dos::file_write(h, bytes.data(), static_cast<std::uint32_t>(bytes.size())) < 0) _exit(3);
        if (kill_at < 0) kill_now();
        dos::faults::hook = kill_now;
        dos::faults::calls_before_hook = kill_at;
        dos::file_commit_replacement(h);
        _exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
}

TEST_F(rewrite_recovery, an_open_for_reading_undoes_a_rewrite_in_place_that_was_killed) {
    const std::string original = "the original texts, longer than what replaces them";
    tree.write("texts.dat", original);
    ASSERT_EQ(::link(tree.path("texts.dat").c_str(), tree.path("other.dat").c_str()), 0);
    killed_rewrite_in_place("new bytes", -1);
    EXPECT_NE(tree.read("texts.dat"), original);  // written over half-way
    EXPECT_EQ(entries(), (std::set<std::string>{".texts.dat.kavril-journal", "other.dat", "texts.dat"}));

    EXPECT_EQ(read_through_dos("C:\\TEXTS.DAT"), original);
    EXPECT_EQ(tree.read("other.dat"), original);
    EXPECT_EQ(entries(), (std::set<std::string>{"other.dat", "texts.dat"}));
}

// The commit point is the journal marked done: killed before it, the file
// is the old one again; killed after it, the new one stays.
TEST_F(rewrite_recovery, a_rewrite_killed_at_its_commit_is_old_before_the_journal_is_marked_and_new_after) {
    // The commit's calls: truncate, sync, the mark, its sync, the removal.
    const struct {
        int kill_at;
        const char* expected;
    } cases[] = {{0, "old texts!"}, {1, "old texts!"}, {2, "old texts!"}, {3, "new"}, {4, "new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kill_at);
        tree.write("texts.dat", "old texts!");
        ::unlink(tree.path("other.dat").c_str());
        ASSERT_EQ(::link(tree.path("texts.dat").c_str(), tree.path("other.dat").c_str()), 0);
        killed_rewrite_in_place("new", c.kill_at);
        EXPECT_EQ(read_through_dos("C:\\TEXTS.DAT"), c.expected);
        EXPECT_EQ(tree.read("other.dat"), c.expected);
        EXPECT_EQ(entries(), (std::set<std::string>{"other.dat", "texts.dat"}));
    }
}

// Journals that are not of a killed rewrite of this file are left alone: a
// rewrite still running holds its lock, a journal of an earlier file of
// the same name has another identity, and a file that is no journal of
// ours says so by its first bytes.
TEST_F(rewrite_recovery, journals_of_running_rewrites_and_of_other_files_are_left_alone) {
    tree.write("texts.dat", "current");
    tree.write("other.dat", "earlier");
    ASSERT_EQ(::link(tree.path("other.dat").c_str(), tree.path("third.dat").c_str()), 0);

    // Another file's journal, as if an earlier file of this name had left it.
    killed_rewrite_in_place("x", -1, "C:\\OTHER.DAT");
    ASSERT_EQ(::rename(tree.path(".other.dat.kavril-journal").c_str(), tree.path(".texts.dat.kavril-journal").c_str()), 0);
    EXPECT_EQ(read_through_dos("C:\\TEXTS.DAT"), "current");
    EXPECT_TRUE(tree.has(".texts.dat.kavril-journal"));
    ASSERT_EQ(::rename(tree.path(".texts.dat.kavril-journal").c_str(), tree.path(".other.dat.kavril-journal").c_str()), 0);
    EXPECT_EQ(read_through_dos("C:\\OTHER.DAT"), "earlier");  // its own file, mended

    // A rewrite still running holds its journal locked: an open leaves it.
    const int h = dos::file_create_replacement("C:\\OTHER.DAT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos::file_write(h, "x", 1), 1);
    EXPECT_EQ(read_through_dos("C:\\OTHER.DAT"), "xarlier");
    EXPECT_TRUE(tree.has(".other.dat.kavril-journal"));
    EXPECT_EQ(dos::file_abandon_replacement(h), 0);
    EXPECT_EQ(tree.read("third.dat"), "earlier");

    // A file that is not a journal of ours, though it has a journal's name.
    tree.write(".texts.dat.kavril-journal", std::string(100, 'z'));
    EXPECT_EQ(read_through_dos("C:\\TEXTS.DAT"), "current");
    EXPECT_EQ(tree.read(".texts.dat.kavril-journal"), std::string(100, 'z'));
}

// The new files beside the file that killed rewrites left are removed by
// the next rewrite; files of a running rewrite (locked), other names,
// other files' new files, links and files with other names are not.
TEST_F(rewrite_recovery, the_next_rewrite_removes_the_new_files_of_killed_runs_and_nothing_else) {
    tree.write("texts.dat", "texts");
    tree.write("unrelated", "keep");
    const char* left_over[] = {".texts.dat.new-0123abcd", ".texts.dat.new-ffffffff"};
    const char* kept[] = {".texts.dat.new-0123abc",  ".texts.dat.new-0123abcg", ".texts.dat.new-0123abcd~",
                          ".other.dat.new-0123abcd", ".texts.dat.new-11111111", ".texts.dat.new-22222222",
                          ".texts.dat.new-33333333"};
    for (const char* name : left_over) tree.write(name, "left over");
    for (const char* name : kept) tree.write(name, "kept");
    // A running rewrite's new file, locked.
    const int running = ::open(tree.path(".texts.dat.new-11111111").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    // A symbolic link with a new file's name, and a file with two names.
    ::unlink(tree.path(".texts.dat.new-22222222").c_str());
    ASSERT_EQ(::symlink(tree.path("unrelated").c_str(), tree.path(".texts.dat.new-22222222").c_str()), 0);
    ::unlink(tree.path(".texts.dat.new-33333333").c_str());
    ASSERT_EQ(::link(tree.path("unrelated").c_str(), tree.path(".texts.dat.new-33333333").c_str()), 0);

    // One of another user, who owns neither this process nor the file (as root only).
    std::set<std::string> expected = {"texts.dat", "unrelated"};
    if (::geteuid() == 0) {
        tree.write(".texts.dat.new-44444444", "another user's");
        ASSERT_EQ(::chown(tree.path(".texts.dat.new-44444444").c_str(), 65534, 65534), 0);
        expected.insert(".texts.dat.new-44444444");
    }

    const int h = dos::file_create_replacement("C:\\TEXTS.DAT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos::file_write(h, "new", 3), 3);
    EXPECT_EQ(dos::file_commit_replacement(h), 0);
    ::close(running);

    for (const char* name : kept) expected.insert(name);
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(tree.read("texts.dat"), "new");
    EXPECT_EQ(tree.read("unrelated"), "keep");
}

}  // namespace
