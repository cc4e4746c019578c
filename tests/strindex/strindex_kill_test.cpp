// strindex's rewrite ended by SIGKILL or by a signal it catches before each
// of its system calls in turn, and its file swapped for another before each
// of them in turn, with each way of rewriting: an unnamed new file, a named
// new file, the file itself in place (a hard-linked file; a directory the
// user cannot write). Whatever the moment, the texts are the old or the new
// ones, or are made whole by the next run, which leaves nothing of the
// killed run behind; and no other file is ever written. The calls of each
// way are also made in the order that survives a power cut.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace {

namespace fs = std::filesystem;

const std::string old_source = "-~2072~-\n@A$ comment\n@BC$";
const std::string new_prepared = std::string("\x0c\x00\x02\x00", 4) + std::string("\x00\x00\x1b\x00\x01\x00", 6) +
                                 std::string("\x01\x00\x27\x00\x02\x00", 6) + "\n-~2072~-\n" + "@A$ comment\n@BC$";

enum class strategy { unnamed_file, named_file, in_place_linked, in_place_locked_directory };

const char* name_of(strategy s) {
    switch (s) {
    case strategy::unnamed_file: return "unnamed new file";
    case strategy::named_file: return "named new file";
    case strategy::in_place_linked: return "in place, hard-linked";
    case strategy::in_place_locked_directory: return "in place, directory not writable";
    }
    return "";
}

// The program beside its text file, in a directory of its own, and a
// temporary directory of its own (TMPDIR).
struct setup {
    sim::temp_dir dir;
    sim::temp_dir tmp;
    std::string program;
    strategy how;
    bool as_nobody = false;

    explicit setup(strategy s) : how(s) {
        program = dir.file("STRINDEX");
        fs::copy_file(STRINDEX_FAULTS, program);
        ::chmod(program.c_str(), 0755);
        ::chmod(tmp.path.c_str(), 01777);
        as_nobody = s == strategy::in_place_locked_directory && ::geteuid() == 0;
        reset();
    }
    ~setup() { ::chmod(dir.path.c_str(), 0755); }

    void reset() const {
        ::chmod(dir.path.c_str(), 0755);
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename() != "STRINDEX") fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(tmp.path)) fs::remove(e.path());
        dir.write("K_TEXT.DAT", old_source);
        if (how == strategy::in_place_linked) fs::create_hard_link(dir.file("K_TEXT.DAT"), dir.file("OTHER.LNK"));
        if (how == strategy::in_place_locked_directory) {
            ::chmod(dir.file("K_TEXT.DAT").c_str(), 0666);
            ::chmod(dir.path.c_str(), 0555);
        }
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
        for (const auto& e : fs::directory_iterator(tmp.path)) names.insert("TMP/" + e.path().filename().string());
        return names;
    }
    std::set<std::string> expected_entries() const {
        if (how == strategy::in_place_linked) return {"K_TEXT.DAT", "OTHER.LNK", "STRINDEX"};
        return {"K_TEXT.DAT", "STRINDEX"};
    }
    ino_t inode(const std::string& name) const {
        struct stat info {};
        return ::stat(dir.file(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
};

struct outcome {
    bool killed = false;
    int status = -1;
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
};

// Runs strindex on K_TEXT.DAT with the keys from a pipe (Enter for every
// key wait) and what it prints through another.
outcome run(const setup& s, const std::vector<std::string>& faults = {}) {
    int out[2];
    int in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return {};
    const std::string keys = "\r\r\r\r";
    (void)!::write(in[1], keys.data(), keys.size());
    ::close(in[1]);
    std::vector<std::string> env = {"TMPDIR=" + s.tmp.path, "ASAN_OPTIONS=detect_leaks=0"};
    if (s.how == strategy::named_file) env.push_back("STRINDEX_NO_UNNAMED_FILES=1");
    env.insert(env.end(), faults.begin(), faults.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        if (s.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(126);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(s.program.c_str()), const_cast<char*>("K_TEXT.DAT"), nullptr};
        ::execve(s.program.c_str(), argv, envp.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    outcome o;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) o.out.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return o;
}

const strategy every_strategy[] = {strategy::unnamed_file, strategy::named_file, strategy::in_place_linked,
                                   strategy::in_place_locked_directory};

// Done when a run gets through without meeting its fault: past the last call.
constexpr int most_calls = 200;

TEST(strindex_kill, a_rewrite_killed_at_any_system_call_is_old_new_or_mended_by_the_next_run) {
    for (const strategy how : every_strategy) {
        setup s(how);
        bool finished = false;
        int calls = 0;
        for (int call = 0; call < most_calls && !finished && !HasFailure(); ++call) {
            calls = call;
            SCOPED_TRACE(std::string(name_of(how)) + ", killed before call " + std::to_string(call));
            s.reset();
            const ino_t inode = s.inode("K_TEXT.DAT");
            const outcome killed = run(s, {"STRINDEX_KILL_AT_CALL=" + std::to_string(call)});
            finished = !killed.killed;
            if (finished) {
                EXPECT_EQ(killed.status, 0) << killed.out;
            } else {
                const std::string now = s.dir.read("K_TEXT.DAT");
                // Anything but old or new bytes needs a journal to mend it.
                if (now != old_source && now != new_prepared) {
                    EXPECT_GT(s.entries().size(), s.expected_entries().size()) << "neither old nor new, and no journal";
                }
                const outcome next = run(s);
                EXPECT_FALSE(next.killed);
                EXPECT_EQ(next.status, 0) << next.out;
            }
            EXPECT_EQ(s.dir.read("K_TEXT.DAT"), new_prepared);
            EXPECT_EQ(s.entries(), s.expected_entries());
            if (how == strategy::in_place_linked) {
                EXPECT_EQ(s.inode("OTHER.LNK"), s.inode("K_TEXT.DAT"));
                EXPECT_EQ(s.inode("K_TEXT.DAT"), inode);
            }
        }
        EXPECT_TRUE(finished) << name_of(how) << ": never got through";
        EXPECT_GE(calls, 10) << name_of(how) << ": fewer calls than a rewrite makes";
    }
}

// A rewrite in place killed, then the run that mends it killed too, each at
// every call: the run after still finds the original, and ends with the new
// texts under both names.
TEST(strindex_kill, the_run_that_mends_a_killed_rewrite_may_itself_be_killed) {
    setup s(strategy::in_place_linked);
    // Killed half-way through the new bytes, and once they were all written.
    for (const int first : {6, 9}) {
        bool finished = false;
        for (int second = 0; second < most_calls && !finished && !HasFailure(); ++second) {
            SCOPED_TRACE("killed before call " + std::to_string(first) + ", then the next run before call " +
                         std::to_string(second));
            s.reset();
            ASSERT_TRUE(run(s, {"STRINDEX_KILL_AT_CALL=" + std::to_string(first)}).killed);
            finished = !run(s, {"STRINDEX_KILL_AT_CALL=" + std::to_string(second)}).killed;
            if (!finished) {
                const outcome last = run(s);
                EXPECT_EQ(last.status, 0) << last.out;
            }
            EXPECT_EQ(s.dir.read("K_TEXT.DAT"), new_prepared);
            EXPECT_EQ(s.dir.read("OTHER.LNK"), new_prepared);
            EXPECT_EQ(s.entries(), s.expected_entries());
        }
    }
}

// The name swapped for a symbolic link to another file, or for another
// regular file, before any call: that file is never written, and the
// original, under the name it was moved to, is old (the rewrite given up,
// status 1) or new (the swap came after the rewrite was done).
TEST(strindex_kill, a_file_swapped_in_during_the_rewrite_is_never_written) {
    for (const strategy how : {strategy::unnamed_file, strategy::named_file, strategy::in_place_linked}) {
        for (const bool symlink : {true, false}) {
            setup s(how);
            sim::temp_dir elsewhere;
            const std::string victim = elsewhere.file("VICTIM");
            bool finished = false;
            for (int call = 0; call < most_calls && !finished && !HasFailure(); ++call) {
                SCOPED_TRACE(std::string(name_of(how)) + (symlink ? ", a symbolic link" : ", a regular file") +
                             " swapped in before call " + std::to_string(call));
                s.reset();
                elsewhere.write("VICTIM", "victim bytes");
                std::vector<std::string> faults = {"STRINDEX_SWAP_AT_CALL=" + std::to_string(call),
                                                   "STRINDEX_SWAP_TARGET=" + s.dir.file("K_TEXT.DAT"),
                                                   "STRINDEX_SWAP_AWAY=" + s.dir.file("MOVED.DAT")};
                if (symlink) faults.push_back("STRINDEX_SWAP_LINK_TO=" + victim);
                const outcome r = run(s, faults);
                finished = !s.dir.has("MOVED.DAT");
                if (finished) continue;  // past the last call: no swap happened
                EXPECT_EQ(elsewhere.read("VICTIM"), "victim bytes");
                struct stat info {};
                ASSERT_EQ(::lstat(s.dir.file("K_TEXT.DAT").c_str(), &info), 0);
                if (symlink) {
                    EXPECT_TRUE(S_ISLNK(info.st_mode));
                } else {
                    EXPECT_EQ(s.dir.read("K_TEXT.DAT"), "other file");
                }
                const std::string moved = s.dir.read("MOVED.DAT");
                if (r.status == 1) {
                    EXPECT_EQ(moved, old_source) << r.out;
                    EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
                } else {
                    EXPECT_EQ(r.status, 0) << r.out;
                    EXPECT_EQ(moved, new_prepared) << r.out;
                }
                if (how == strategy::in_place_linked) {
                    EXPECT_EQ(s.dir.read("OTHER.LNK"), moved);
                }
                std::set<std::string> expected = s.expected_entries();
                expected.insert("MOVED.DAT");
                EXPECT_EQ(s.entries(), expected) << r.out;
            }
        }
    }
}

// A signal the program catches, raised before each call in turn: one that
// comes while a rewrite is being committed waits for the commit to end, so
// the texts are old or new and no hidden new file or journal is left.
TEST(strindex_kill, a_signal_at_any_system_call_leaves_old_or_new_texts_and_nothing_else) {
    for (const strategy how : every_strategy) {
        for (const int sig : {SIGTERM, SIGINT}) {
            setup s(how);
            bool finished = false;
            for (int call = 0; call < most_calls && !finished && !HasFailure(); ++call) {
                SCOPED_TRACE(std::string(name_of(how)) + ", signal " + std::to_string(sig) + " before call " +
                             std::to_string(call));
                s.reset();
                const outcome r =
                    run(s, {"STRINDEX_SIGNAL_AT_CALL=" + std::to_string(sig) + ":" + std::to_string(call)});
                finished = r.status == 0;
                if (!finished) {
                    EXPECT_TRUE(sig == SIGINT ? r.status == 130 : r.signal == sig) << r.out;
                }
                const std::string now = s.dir.read("K_TEXT.DAT");
                EXPECT_TRUE(now == old_source || now == new_prepared) << now;
                if (how == strategy::in_place_linked) {
                    EXPECT_EQ(s.dir.read("OTHER.LNK"), now);
                }
                EXPECT_EQ(s.entries(), s.expected_entries());
            }
            EXPECT_TRUE(finished) << name_of(how) << ": never got through";
        }
    }
}

struct call {
    std::string what;  // write, truncate, fsync, link, rename, unlink
    ino_t inode = 0;
    std::string name;
};

std::vector<call> read_calls(const std::string& path) {
    std::vector<call> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        call c;
        fields >> c.what >> c.inode >> c.name;
        calls.push_back(c);
    }
    return calls;
}

ino_t inode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The order that makes a rewrite last through a power cut, with each way:
// a new file synced before it takes the name and the directory synced after;
// in place, the journal and its directory synced before the file's first
// byte changes, and the file synced before the journal is marked done.
TEST(strindex_kill, each_way_of_rewriting_syncs_before_it_commits) {
    using calls_t = std::vector<call>;
    using match = std::function<bool(const call&)>;
    // The first call at or after `from` that matches, the last before `to`; -1: none.
    const auto first = [](const calls_t& c, int from, const match& m) {
        for (int i = std::max(from, 0); i < static_cast<int>(c.size()); ++i)
            if (m(c[static_cast<std::size_t>(i)])) return i;
        return -1;
    };
    const auto last = [](const calls_t& c, int to, const match& m) {
        for (int i = std::min(to, static_cast<int>(c.size())) - 1; i >= 0; --i)
            if (m(c[static_cast<std::size_t>(i)])) return i;
        return -1;
    };
    const auto is = [](const char* what, ino_t inode) {
        return [=](const call& c) { return c.what == what && c.inode == inode; };
    };
    const auto changes = [](ino_t inode) {
        return [=](const call& c) { return (c.what == "write" || c.what == "truncate") && c.inode == inode; };
    };
    const struct {
        strategy how;
        bool exchange;  // names may be exchanged, else only renamed
    } ways[] = {{strategy::unnamed_file, true},    {strategy::unnamed_file, false},
                {strategy::named_file, true},      {strategy::named_file, false},
                {strategy::in_place_linked, true}, {strategy::in_place_locked_directory, true}};
    for (const auto& [how, exchange] : ways) {
        SCOPED_TRACE(std::string(name_of(how)) + (exchange ? "" : ", no exchange"));
        setup s(how);
        sim::temp_dir logs;
        ::chmod(logs.path.c_str(), 0755);
        logs.write("calls", "");
        ::chmod(logs.file("calls").c_str(), 0666);
        std::vector<std::string> env = {"STRINDEX_CALL_LOG=" + logs.file("calls")};
        if (!exchange) env.push_back("STRINDEX_NO_EXCHANGE=1");
        const outcome r = run(s, env);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(s.dir.read("K_TEXT.DAT"), new_prepared);
        const calls_t calls = read_calls(logs.file("calls"));
        std::string listing;
        for (const call& c : calls) listing += c.what + " " + std::to_string(c.inode) + " " + c.name + "\n";
        SCOPED_TRACE(listing);
        const ino_t file = s.inode("K_TEXT.DAT");
        if (how == strategy::unnamed_file || how == strategy::named_file) {
            const int renamed = first(calls, 0, [&](const call& c) {
                return c.what == "rename" && c.inode == file && c.name == "K_TEXT.DAT";
            });
            ASSERT_GE(renamed, 0) << "the new file never took the name";
            const int written = last(calls, renamed, changes(file));
            ASSERT_GE(written, 0);
            EXPECT_GE(first(calls, written, is("fsync", file)), 0) << "the new file is never synced";
            EXPECT_LT(first(calls, written, is("fsync", file)), renamed)
                << "the new file is not synced before it takes the name";
            EXPECT_GE(first(calls, renamed, is("fsync", inode_of(s.dir.path))), 0)
                << "the directory is not synced after";
        } else {
            const int removed = first(calls, 0, [](const call& c) {
                return c.what == "unlink" && c.name.find("kavril-journal") != std::string::npos;
            });
            ASSERT_GE(removed, 0) << "no journal was removed";
            const ino_t journal = calls[static_cast<std::size_t>(removed)].inode;
            const ino_t journal_dir = inode_of(how == strategy::in_place_linked ? s.dir.path : s.tmp.path);
            const int changed = first(calls, 0, changes(file));
            ASSERT_GE(changed, 0);
            const int journal_synced = last(calls, changed, is("fsync", journal));
            EXPECT_GT(journal_synced, last(calls, changed, changes(journal)))
                << "the journal is not synced before the file changes";
            EXPECT_GT(last(calls, changed, is("fsync", journal_dir)), journal_synced)
                << "the journal's directory is not synced before the file changes";
            const int done = first(calls, last(calls, removed, changes(file)), changes(journal));
            ASSERT_GE(done, 0) << "the journal is never marked done";
            EXPECT_GT(last(calls, done, is("fsync", file)), last(calls, done, changes(file)))
                << "the file is not synced before the journal is marked done";
            EXPECT_GT(last(calls, removed, is("fsync", journal)), done)
                << "the mark is not synced before the journal goes";
        }
    }
}

}  // namespace
