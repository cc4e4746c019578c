// strindex on the host, on a pseudo-terminal: what the real file system and
// the real signals do to a rewrite. Each run uses a copy of the program in a
// directory of its own, since the text file lies beside the program.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/sim/sim.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

namespace fs = std::filesystem;

const std::string example_source = "-~2072~-\n@A$ comment\n@BC$";
const std::string example_prepared = std::string("\x0c\x00\x02\x00", 4) + std::string("\x00\x00\x1b\x00\x01\x00", 6) +
                                     std::string("\x01\x00\x27\x00\x02\x00", 6) + "\n-~2072~-\n" + "@A$ comment\n@BC$";
const std::string not_rewritten = "\nERROR: the file was not rewritten, it is left as it was";

// The program and its text file in a directory of their own; a second name
// for the file when `linked`.
struct installed {
    sim::temp_dir dir;
    std::string program;
    installed(const char* binary, const std::string& source, bool linked = false) {
        program = dir.file("STRINDEX");
        fs::copy_file(binary, program);
        ::chmod(program.c_str(), 0755);
        ::chmod(dir.path.c_str(), 0755);
        dir.write("K_TEXT.DAT", source);
        if (linked) fs::create_hard_link(dir.file("K_TEXT.DAT"), dir.file("OTHER.LNK"));
    }
    ~installed() { ::chmod(dir.path.c_str(), 0755); }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
        return names;
    }
    ino_t inode() const {
        struct stat info {};
        ::stat(dir.file("K_TEXT.DAT").c_str(), &info);
        return info.st_ino;
    }
};

struct result {
    int status = -1;  // exit status, or -signal
    std::string out, err;
};

// Runs strindex on K_TEXT.DAT, answers its last key wait with Enter, and
// checks that the terminal is given back.
result run(const installed& at, e2e::pty_options o = e2e::sized(80, 25)) {
    o.args = {"K_TEXT.DAT"};
    o.stdout_to_pipe = true;
    o.stderr_to_pipe = true;
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the program keeps its blocks for the whole run
    e2e::pty_terminal t(at.program, o);
    t.wait_for([&] {
        const std::string out = t.output();
        return !t.running() || out.find("Press a key") != std::string::npos ||
               out.find(not_rewritten) != std::string::npos;
    });
    if (t.running()) t.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(t.wait_exit());
    e2e::expect_terminal_as_found(t);
    result r;
    r.status = t.exited() ? t.exit_status() : -t.term_signal();
    r.out = t.output();
    r.err = t.errors();
    return r;
}

bool root() { return ::geteuid() == 0; }

TEST(strindex_host, a_writable_file_in_a_directory_the_user_cannot_write_is_rewritten_in_place) {
    installed at(STRINDEX, example_source);
    ::chmod(at.dir.file("K_TEXT.DAT").c_str(), 0666);
    ::chmod(at.dir.path.c_str(), 0555);
    const ino_t inode = at.inode();
    e2e::pty_options o = e2e::sized(80, 25);
    if (root()) o.uid = o.gid = 65534;  // an ordinary user
    const result r = run(at, o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(at.dir.read("K_TEXT.DAT"), example_prepared);
    EXPECT_EQ(at.inode(), inode);
    EXPECT_EQ(at.entries(), (std::set<std::string>{"K_TEXT.DAT", "STRINDEX"}));
    EXPECT_NE(r.out.find("\n   1     39      2       15 bytes allocated, maxsize=   2"), std::string::npos) << r.out;
}

// A file size limit (ulimit -f) is a failed write, whether the new file
// grows past it or the original is rewritten in place.
TEST(strindex_host, a_file_size_limit_fails_the_rewrite_and_leaves_the_file_as_it_was) {
    const std::string big = "-~2072~-\n@" + std::string(20000, 'a') + "$@b$";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "new file");
        installed at(STRINDEX, big, linked);
        const auto before = at.entries();
        e2e::pty_options o = e2e::sized(80, 25);
        o.file_size_limit = 8192;
        const result r = run(at, o);
        EXPECT_EQ(r.status, 1);
        // In place, the original's bytes must go to a journal first, which is as big.
        EXPECT_EQ(r.err, linked ? "ERROR preparing the rewrite: File too large\n" : "ERROR writing file: File too large\n");
        // The report on a line of its own, and the key that goes on shown.
        const std::string ending = "\n" + not_rewritten + "\nPress a key";
        ASSERT_GE(r.out.size(), ending.size());
        EXPECT_EQ(r.out.substr(r.out.size() - ending.size()), ending) << r.out;
        EXPECT_EQ(r.out.find("Testing the operation"), std::string::npos);
        EXPECT_TRUE(at.dir.read("K_TEXT.DAT") == big);
        EXPECT_EQ(at.entries(), before);
    }
}

// Ended by a signal at any point of the rewrite: the file is the old one,
// under every name, and nothing is left beside it.
TEST(strindex_host, a_signal_during_the_rewrite_leaves_the_file_as_it_was_and_nothing_beside_it) {
    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM};
    for (const bool linked : {false, true}) {
        for (const int sig : signals) {
            for (const int writes : {0, 2, 4}) {
                SCOPED_TRACE(std::string(linked ? "in place" : "new file") + ", signal " + std::to_string(sig) +
                             " after " + std::to_string(writes) + " writes");
                installed at(STRINDEX_FAULTS, example_source, linked);
                const auto before = at.entries();
                e2e::pty_options o = e2e::sized(80, 25);
                o.env.push_back("STRINDEX_SIGNAL_AT_WRITE=" + std::to_string(sig) + ":" + std::to_string(writes));
                const result r = run(at, o);
                EXPECT_EQ(r.status, sig == SIGINT ? 130 : -sig);
                EXPECT_EQ(at.dir.read("K_TEXT.DAT"), example_source);
                if (linked) {
                    EXPECT_EQ(at.dir.read("OTHER.LNK"), example_source);
                }
                EXPECT_EQ(at.entries(), before);
            }
        }
    }
}

}  // namespace
