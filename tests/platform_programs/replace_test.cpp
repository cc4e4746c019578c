// Program replacement, for real: replace_helper execs the target that a
// DOS path names, trying ".COM" and ".EXE" as DOS does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/platform_files/host_tree.h"

namespace {

using test_files::host_tree;

// A status of -1 means that no helper ran or that it did not exit normally, for example because of
// a signal.
struct run_result {
    std::string output;
    int status = -1;
};

// Runs the helper in a child whose standard output is a pipe, with drive_c as its drive C:, and
// collects the output until the pipe ends. As the helper replaces itself within the same process,
// output and status cover the target too.
run_result run_helper(const std::string& drive_c, const std::string& dos_path) {
    run_result result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    const pid_t child = ::fork();
    // The child leaves through _exit if the exec fails, so it never goes on to run the tests a
    // second time. 127 matches none of the statuses expected below.
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("KAVRIL_DRIVE_C", drive_c.c_str(), 1);
        ::execl(REPLACE_HELPER, REPLACE_HELPER, dos_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now; with it open, read would never report the
    // end. Reading comes before waitpid so that a child with much output cannot block on a full
    // pipe.
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class replace_program : public ::testing::Test {
protected:
    host_tree tree;
    void SetUp() override {
        // The host names are in lower case while most DOS paths below are in upper case, so these
        // tests also cover finding a name whatever its case.
        for (const char* name : {"plain", "viacom.com", "viaexe.exe", "both.com", "both.exe"}) install(name);
        // Without an execute bit the file is found but refused, which gives EACCES rather than
        // ENOENT.
        tree.write("noexec", "#!/bin/sh\n", 0644);
        tree.write("data.txt", "", 0755);
        tree.write("junk.exe", std::string(64, '\x01'), 0755);  // executable, but no program
        tree.make_dir("subdir");
    }
    void install(const char* name) {
        // Each name is a real copy of the target, which prints the name it was started under and
        // so shows which file was chosen.
        std::filesystem::copy_file(REPLACE_TARGET, tree.path(name));
        std::filesystem::permissions(tree.path(name), std::filesystem::perms(0755));
    }
};

TEST_F(replace_program, starts_the_name_then_com_then_exe_with_the_arguments) {
    // The mark is added by the helper before the replacement, so seeing it proves that the
    // environment was passed on.
    const std::string ran = " [one] [two two] mark=passed on\n";
    const struct {
        const char* dos;
        std::string output;
    } cases[] = {
        {"C:\\PLAIN", "suspend\ntarget plain" + ran},
        {"C:\\VIACOM", "suspend\ntarget viacom.com" + ran},
        {"c:\\viaexe", "suspend\ntarget viaexe.exe" + ran},
        {"C:\\BOTH", "suspend\ntarget both.com" + ran},      // ".COM" before ".EXE"
        {"C:\\BOTH.EXE", "suspend\ntarget both.exe" + ran},  // an extension of its own is kept
    };
    for (const auto& c : cases) {
        const run_result r = run_helper(tree.root, c.dos);
        EXPECT_EQ(r.output, c.output) << c.dos;
        // 0 can only come from the target, since the helper itself returns 2 or 3.
        EXPECT_EQ(r.status, 0) << c.dos;
    }
}

TEST_F(replace_program, fails_with_an_error_code_and_keeps_the_terminal) {
    const struct {
        const char* dos;
        int error;
        bool tried;  // the terminal was handed over and taken back
    } cases[] = {
        {"C:\\MISSING", ENOENT, false},
        {"C:\\DATA", ENOENT, false},       // DATA.TXT is not tried
        {"C:\\PLAIN.TXT", ENOENT, false},  // nor PLAIN.TXT.COM
        {"C:\\SUBDIR", ENOENT, false},     // only regular files
        {"C:\\NOEXEC", EACCES, false},
        {"Q:\\PLAIN", ENODEV, false},
        {"C:\\JUNK", ENOEXEC, true},
    };
    for (const auto& c : cases) {
        const run_result r = run_helper(tree.root, c.dos);
        const std::string failed = "failed -1 " + std::to_string(c.error) + "\n";
        // Only the junk file passes the checks made beforehand and is refused by the exec itself.
        // By then the terminal is suspended, so it has to be resumed before the error is returned.
        EXPECT_EQ(r.output, c.tried ? "suspend\nresume\n" + failed : failed) << c.dos;
        EXPECT_EQ(r.status, 3) << c.dos;
    }
}

}  // namespace
