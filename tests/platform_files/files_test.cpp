// File handles, the full-disk fault and the safe rewrite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/common/drives.h"
#include "platform/dos.h"
#include "tests/platform_files/host_tree.h"

namespace {

using test_files::host_tree;

// Each test puts files in its own host tree, maps it as drive C, works on them through DOS paths
// and handles, and then checks bytes, modes and entry counts from the host side. Plain handles
// change a file at once, while a replacement handle shows its bytes under the real name only after
// a commit; an abandon or a plain close drops them. The drive map and the write budget are global,
// so the fixture sets them before each test and resets them afterwards, even when an assertion has
// ended the test early.
class file_handles : public ::testing::Test {
protected:
    host_tree tree;
    void SetUp() override {
        dos::drives::clear_all();
        dos::drives::set('C', tree.root);
        // The budget counts the bytes that may still be written; at -1 the writes in these tests
        // meet no limit.
        dos::faults::write_budget = -1;
    }
    void TearDown() override {
        dos::faults::write_budget = -1;
        dos::drives::clear_all();
    }
    // Moves the handle's position to the end of what it read, so a test must seek again before it
    // writes. A short read shortens the result, and a failed one gives an empty string, just as
    // the end of the file does.
    std::string read_at(int handle, std::uint32_t offset, std::uint32_t count) {
        std::string bytes(count, '\0');
        EXPECT_EQ(dos::file_seek(handle, offset), 0);
        const std::int32_t n = dos::file_read(handle, bytes.data(), count);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
    // The mask drops the file type and keeps the permission bits with set-id and sticky. If stat
    // fails, the zeroed struct makes the result 0.
    mode_t mode_of(const char* relative) {
        struct stat info {};
        ::stat(tree.path(relative).c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(file_handles, read_write_and_seek_in_binary) {
    // The length is given because the text holds a zero byte, where a plain C string would end.
    tree.write("data.bin", std::string("ab\r\n\x1a\0cd", 8));
    const int h = dos::file_open("C:\\DATA.BIN", dos::open_mode::read_write);
    ASSERT_GE(h, 5);  // never one of DOS's standard handles
    EXPECT_EQ(read_at(h, 0, 100), std::string("ab\r\n\x1a\0cd", 8));  // no translation, no end-of-file mark
    EXPECT_EQ(read_at(h, 8, 10), "");
    EXPECT_EQ(dos::file_seek(h, 2), 0);
    EXPECT_EQ(dos::file_write(h, "XY", 2), 2);
    EXPECT_EQ(read_at(h, 1, 3), "bXY");
    EXPECT_EQ(dos::file_seek(h, 12), 0);  // past the end, as DOS allows
    EXPECT_EQ(dos::file_write(h, "!", 1), 1);
    EXPECT_EQ(dos::file_close(h), 0);
    // The write at 12 makes the 8-byte file 13 bytes long, and the gap from 8 to 11 reads as
    // zeros.
    EXPECT_EQ(tree.read("data.bin"), std::string("abXY\x1a\0cd\0\0\0\0!", 13));

    const int r = dos::file_open("C:\\DATA.BIN", dos::open_mode::read_only);
    EXPECT_EQ(dos::file_write(r, "z", 1), -1);
    EXPECT_EQ(dos::error_code(), EBADF);
    dos::file_close(r);

    const int t = dos::file_open("c:\\data.bin", dos::open_mode::read_write_truncate);
    ASSERT_GE(t, 5);
    // The open itself empties the file, before anything is written.
    EXPECT_EQ(read_at(t, 0, 10), "");
    dos::file_close(t);
    EXPECT_EQ(tree.read("data.bin"), "");
}

TEST_F(file_handles, refuse_what_dos_refuses) {
    tree.write("locked.txt", "keep", 0444);
    tree.make_dir("dir");
    const struct {
        const char* path;
        dos::open_mode mode;
        int error;
    } cases[] = {
        {"C:\\MISSING.TXT", dos::open_mode::read_only, ENOENT},
        {"C:\\MISSING.TXT", dos::open_mode::read_write_truncate, ENOENT},  // truncating does not create
        {"C:\\LOCKED.TXT", dos::open_mode::read_write, EACCES},           // read-only, even for root
        {"C:\\LOCKED.TXT", dos::open_mode::read_write_truncate, EACCES},
        {"C:\\DIR", dos::open_mode::read_only, EACCES},
        {"Q:\\ANY.TXT", dos::open_mode::read_only, ENODEV},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::file_open(c.path, c.mode), -1) << c.path;
        EXPECT_EQ(dos::error_code(), c.error) << c.path;
    }
    EXPECT_FALSE(tree.has("MISSING.TXT"));
    // The refused truncating open must fail before it cuts the file, or the text would be gone.
    EXPECT_EQ(tree.read("locked.txt"), "keep");

    char byte = 0;
    // -1 is what a failed open returns, 0 to 4 lie below the first handle a file can get, and 99
    // was never handed out.
    for (int bad : {-1, 0, 1, 2, 4, 99}) {
        EXPECT_EQ(dos::file_read(bad, &byte, 1), -1);
        EXPECT_EQ(dos::error_code(), EBADF);
        EXPECT_EQ(dos::file_close(bad), -1);
    }
    // The same file opens for reading, so the refusals above come from the mode asked for.
    const int h = dos::file_open("C:\\LOCKED.TXT", dos::open_mode::read_only);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos::file_close(h), 0);
    EXPECT_EQ(dos::file_close(h), -1);  // closed once only
    EXPECT_EQ(dos::error_code(), EBADF);
}

TEST_F(file_handles, a_full_disk_stores_what_fits_then_fails) {
    tree.write("out.dat", "");
    const int h = dos::file_open("C:\\OUT.DAT", dos::open_mode::read_write);
    dos::faults::write_budget = 6;
    EXPECT_EQ(dos::file_write(h, "abc", 3), 3);
    EXPECT_EQ(dos::faults::write_budget, 3);
    // The budget has 3 bytes left, so "def" is stored and "gh" is not. The call still returns -1,
    // which means a failed write may have changed the file.
    EXPECT_EQ(dos::file_write(h, "defgh", 5), -1);
    EXPECT_EQ(dos::error_code(), ENOSPC);
    EXPECT_EQ(dos::file_write(h, "i", 1), -1);
    EXPECT_EQ(dos::faults::write_budget, 0);
    dos::file_close(h);
    EXPECT_EQ(tree.read("out.dat"), "abcdef");
}

TEST_F(file_handles, a_replacement_takes_the_place_of_the_original_only_when_committed) {
    tree.write("texts.dat", "old", 0640);
    const int h = dos::file_create_replacement("C:\\TEXTS.DAT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos::file_write(h, "new!", 4), 4);
    EXPECT_EQ(tree.read("texts.dat"), "old");  // untouched until the commit
    EXPECT_EQ(dos::file_commit_replacement(h), 0);
    EXPECT_EQ(tree.read("texts.dat"), "new!");
    EXPECT_EQ(mode_of("texts.dat"), 0640u);
    // The tree holds a single entry again, so whatever the replacement was written to has gone or
    // taken the original's name.
    EXPECT_EQ(tree.entry_count(), 1u);  // no new file left behind

    const int a = dos::file_create_replacement("C:\\TEXTS.DAT");
    EXPECT_EQ(dos::file_write(a, "lost", 4), 4);
    dos::file_abandon_replacement(a);
    EXPECT_EQ(tree.read("texts.dat"), "new!");
    EXPECT_EQ(tree.entry_count(), 1u);
    EXPECT_EQ(dos::file_commit_replacement(a), -1);  // gone with the abandon

    const int c = dos::file_create_replacement("C:\\TEXTS.DAT");
    EXPECT_EQ(dos::file_close(c), 0);  // a close without a commit abandons too
    EXPECT_EQ(tree.read("texts.dat"), "new!");
    EXPECT_EQ(tree.entry_count(), 1u);

    const int n = dos::file_create_replacement("C:\\FRESH.DAT");  // nothing to replace yet
    EXPECT_EQ(dos::file_write(n, "x", 1), 1);
    EXPECT_EQ(dos::file_commit_replacement(n), 0);
    EXPECT_EQ(tree.read("FRESH.DAT"), "x");

    tree.write("locked.dat", "keep", 0444);
    // A read-only original is refused at creation, before the caller has written anything that
    // could be lost.
    EXPECT_EQ(dos::file_create_replacement("C:\\LOCKED.DAT"), -1);
    EXPECT_EQ(dos::error_code(), EACCES);
    const int plain = dos::file_open("C:\\FRESH.DAT", dos::open_mode::read_only);
    EXPECT_EQ(dos::file_commit_replacement(plain), -1);  // not a replacement
    // The refused commit leaves the plain handle open, so it still has to be closed.
    EXPECT_EQ(dos::file_close(plain), 0);
}

// Only regular files are files: a FIFO with no writer or a device would
// make a read wait forever, so neither is opened, at once and in any mode.
TEST_F(file_handles, only_regular_files_are_opened) {
    ASSERT_EQ(::mkfifo(tree.path("pipe.dat").c_str(), 0666), 0);
    // The link leads to a device, so the check has to look at what the name resolves to, not at
    // the link itself.
    ASSERT_EQ(::symlink("/dev/null", tree.path("device.dat").c_str()), 0);
    for (const char* path : {"C:\\PIPE.DAT", "C:\\DEVICE.DAT"}) {
        for (const dos::open_mode mode :
             {dos::open_mode::read_only, dos::open_mode::read_write, dos::open_mode::read_write_truncate}) {
            EXPECT_EQ(dos::file_open(path, mode), -1) << path;
            EXPECT_STREQ(dos::error_message(dos::error_code()), "Not a regular file") << path;
        }
        // Creating a replacement opens no way round the rule: the existing target must be a
        // regular file here too.
        EXPECT_EQ(dos::file_create_replacement(path), -1) << path;
        EXPECT_STREQ(dos::error_message(dos::error_code()), "Not a regular file") << path;
    }
}

// A file with other names is rewritten in place: every name sees the new
// bytes after a commit and the old ones after an abandon, whatever the
// lengths.
TEST_F(file_handles, a_hard_linked_file_is_replaced_in_place) {
    struct stat before {};
    // The original has 14 bytes. The 3-byte text shows that a commit cuts off the old tail, the
    // 20-byte one that it can grow the file.
    for (const char* contents : {"new", "a longer replacement"}) {
        SCOPED_TRACE(contents);
        tree.write("texts.dat", "original bytes", 0640);
        ::unlink(tree.path("other.dat").c_str());
        // link fails when the new name exists, so the name left by the first round is removed
        // beforehand. In the first round there is nothing to remove, and the result of unlink is
        // ignored.
        ASSERT_EQ(::link(tree.path("texts.dat").c_str(), tree.path("other.dat").c_str()), 0);
        ::stat(tree.path("texts.dat").c_str(), &before);

        const int a = dos::file_create_replacement("C:\\TEXTS.DAT");
        ASSERT_GE(a, 5);
        // These 25 bytes are more than the original's 14, so an abandon has to leave the old
        // length as well as the old bytes.
        EXPECT_EQ(dos::file_write(a, "xxxxxxxxxxxxxxxxxxxxxxxxx", 25), 25);
        EXPECT_EQ(dos::file_abandon_replacement(a), 0);
        EXPECT_EQ(tree.read("texts.dat"), "original bytes");
        EXPECT_EQ(tree.read("other.dat"), "original bytes");

        const int c = dos::file_create_replacement("C:\\TEXTS.DAT");
        const auto length = static_cast<std::uint32_t>(std::strlen(contents));
        EXPECT_EQ(dos::file_write(c, contents, length), static_cast<std::int32_t>(length));
        EXPECT_EQ(dos::file_commit_replacement(c), 0);
        EXPECT_EQ(tree.read("texts.dat"), contents);
        EXPECT_EQ(tree.read("other.dat"), contents);
        struct stat after {};
        ::stat(tree.path("texts.dat").c_str(), &after);
        // The same inode proves the rewrite was in place. Renaming a new file over texts.dat would
        // give that name a new inode and leave other.dat with the old bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(tree.entry_count(), 2u);
    }
}

// The expected text is taken from strerror, because its wording differs between systems.
TEST(error_messages, are_the_systems_own) {
    EXPECT_STREQ(dos::error_message(ENOENT), std::strerror(ENOENT));
    EXPECT_STREQ(dos::error_message(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
