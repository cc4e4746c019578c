// --help and --version as the only argument, for every installed program:
// a plain answer on standard output, exit status 0, and the terminal never
// taken over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using conventions::built_programs;
using conventions::shell_quoted;
using conventions::run;

// Runs the installed programs with options on their command line and checks the text, the exit
// status and the state of the terminal. Tests of the plain answers go through ask(), which uses a
// pseudo-terminal so that escape sequences would show; those of error output and lost privileges
// use a shell command, where streams can be redirected one by one. The loops over built_programs()
// hold each program to the same wording, with its own name put in.
std::string installed(const std::string& program) { return std::string(INSTALL_PREFIX) + "/bin/" + program; }

// Only kavril's line leaves out the package name in brackets, since there it would repeat the
// program's own.
std::string version_line(const std::string& program) {
    return program == "kavril" ? "kavril " KAVRIL_VERSION : program + " (kavril) " KAVRIL_VERSION;
}

// The program on a terminal with one argument: what it wrote and how it ended.
struct answer {
    // The starting values are those of a failure, so a program that never ended cannot pass a
    // check for status 0 or for plain text.
    int status = -1;
    std::string text;
    bool escapes = true;
};

answer ask(const std::string& program, const std::string& option, const std::vector<std::string>& env = {}) {
    e2e::pty_options o = e2e::sized(80, 25);
    o.args = {option};
    o.env = env;
    e2e::pty_terminal t(installed(program), o);
    answer a;
    // Without an exit there is no status to read, and the caller gets the failing defaults.
    if (!t.wait_exit()) return a;
    a.status = t.exit_status();
    a.text = t.raw_terminal_output();
    a.escapes = a.text.find('\x1b') != std::string::npos;
    // Checked after the exit, when the program has had its chance to put back whatever it changed.
    e2e::expect_terminal_as_found(t);
    return a;
}

TEST(help_and_version, every_program_answers_plainly_without_taking_the_terminal) {
    for (const std::string& program : built_programs()) {
        for (const char* option : {"--help", "-h"}) {
            const answer help = ask(program, option);
            EXPECT_EQ(help.status, 0) << program << " " << option;
            EXPECT_FALSE(help.escapes) << program << " " << option << ": " << help.text;
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(help.text.rfind("Usage: " + program + " ", 0), 0u) << help.text;
            EXPECT_NE(help.text.find("Esc"), std::string::npos) << program << ": the keys that leave";
            EXPECT_NE(help.text.find("Exit status"), std::string::npos) << program;
            EXPECT_NE(help.text.find(program + "(1)"), std::string::npos) << program << ": the man page";
        }
        const answer version = ask(program, "--version");
        EXPECT_EQ(version.status, 0) << program;
        // The terminal turns the newline the program writes into CR LF. The whole text is
        // compared, so an extra line fails too.
        EXPECT_EQ(version.text, version_line(program) + "\r\n");
    }
}

// The first `lines` lines of `text` (from `from` on, when found).
std::string top_of(const std::string& text, std::size_t lines, const std::string& from = "") {
    std::size_t at = from.empty() ? 0 : text.find(from);
    // A heading that is not found gives an empty text, which then fails the searches made in it.
    if (at == std::string::npos) return "";
    const std::size_t start = at;
    // Each search starts one past the newline last found, or it would find the same one again. For
    // "a\nb\nc" and two lines, at goes 0, 1, 3 and the result is "a\nb"; a text with fewer lines
    // is returned to its end.
    for (std::size_t n = 0; n < lines && at != std::string::npos; ++n) at = text.find('\n', at + 1);
    return text.substr(start, at == std::string::npos ? std::string::npos : at - start);
}

TEST(help_and_version, kavril_says_at_the_top_that_the_pc_is_emulated_unless_the_real_one_is_asked_for) {
    const std::string help = ask("kavril", "--help").text;
    const std::string readme = conventions::read_file(SOURCE_DIR "/README.md");
    const std::string man = conventions::read_file(SOURCE_DIR "/docs/man/kavril.1");
    for (const std::string& top : {top_of(help, 14), top_of(readme, 16, "## First run"), top_of(man, 30, ".SH DESCRIPTION")}) {
        EXPECT_NE(top.find("emulated PC"), std::string::npos) << top;
        EXPECT_NE(top.find("KAVRIL_REAL_HARDWARE=1"), std::string::npos) << top;
    }
    // Asked for, the real hardware is named in the answer itself; the emulated PC kept, it is not.
    const std::string said = "KAVRIL_REAL_HARDWARE=1 is set";
    EXPECT_EQ(help.find(said), std::string::npos);
    // This call and the next differ only in the second entry: the value 1 there outweighs the
    // request for the real hardware.
    const answer asked = ask("kavril", "--help", {"KAVRIL_REAL_HARDWARE=1", "KAVRIL_EMULATE_HARDWARE"});
    EXPECT_EQ(asked.status, 0);
    EXPECT_NE(asked.text.find(said), std::string::npos) << asked.text;
    const answer kept = ask("kavril", "--help", {"KAVRIL_REAL_HARDWARE=1", "KAVRIL_EMULATE_HARDWARE=1"});
    EXPECT_EQ(kept.text.find(said), std::string::npos) << kept.text;
}

// Asked for by a process that may have none of it, the answer says that the
// emulated PC is used instead.
TEST(help_and_version, kavril_says_when_the_real_hardware_asked_for_cannot_be_had) {
    // Changing to another user id takes root, so an ordinary test run skips this.
    if (::geteuid() != 0 || run("command -v setpriv").status != 0) GTEST_SKIP() << "needs root and setpriv";
    // An inherited KAVRIL_EMULATE_HARDWARE could settle the choice before privileges matter, so it
    // is removed first. The ids 65534 are those of nobody, and the supplementary groups go too, as
    // they might still open devices.
    const auto unprivileged = run("env -u KAVRIL_EMULATE_HARDWARE KAVRIL_REAL_HARDWARE=1 setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                  shell_quoted(installed("kavril")) + " --help");
    // 126 and 127 are the customary statuses for a command that cannot be executed or found; here
    // they tell of directory permissions, not of the program's answer.
    if (unprivileged.status == 126 || unprivileged.status == 127) GTEST_SKIP() << "the build is out of reach of nobody";
    EXPECT_EQ(unprivileged.status, 0) << unprivileged.output;
    EXPECT_NE(unprivileged.output.find("may open none of the real"), std::string::npos) << unprivileged.output;
    EXPECT_EQ(unprivileged.output.find("this run uses the real"), std::string::npos) << unprivileged.output;
}

TEST(help_and_version, an_answer_that_cannot_be_written_fails) {
    for (const std::string& program : built_programs()) {
        // Each write to /dev/full fails with "no space left". Only standard output goes there, so
        // the message on the error stream still reaches full.output.
        const auto full = run(shell_quoted(installed(program)) + " --help >/dev/full");
        EXPECT_EQ(full.status, 1) << program;
        EXPECT_EQ(full.output, program + ": write error: No space left on device\n");
    }
}

TEST(help_and_version, an_unknown_long_option_is_a_usage_error) {
    for (const std::string& program : built_programs()) {
        for (const char* arguments : {"--bogus", "0 --nosplash", "--help=x"}) {
            // The order of the redirections matters: the error stream takes over the captured
            // output first, and only then is standard output dropped. The arguments stay unquoted
            // so that "0 --nosplash" becomes two.
            const auto r = run(shell_quoted(installed(program)) + " " + arguments + " </dev/null 2>&1 >/dev/null");
            // The message names only the option, so "0 --nosplash" is cut to "--nosplash", while
            // "--help=x" stays whole with its value.
            const std::string option = std::string(arguments).substr(std::string(arguments).find("--"));
            EXPECT_EQ(r.status, 2) << program << " " << arguments;
            EXPECT_EQ(r.output, program + ": unrecognized option '" + option + "'\nTry '" + program +
                                    " --help' for more information.\n")
                << program << " " << arguments;
        }
    }
}

TEST(help_and_version, other_arguments_go_to_the_program) {
    // Only the whole argument list "--help" is the option: kavril takes
    // "--help x" as a text file name, which is missing.
    e2e::pty_options o = e2e::sized(21, 8);
    o.args = {"--help", "nosplash"};
    e2e::pty_terminal t(installed("kavril"), o);
    ASSERT_TRUE(t.wait_for_text("--help missing")) << t.screen_text();
    // Sent only once the message is on the screen, so the key answers the program's wait and not
    // its start.
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
}

}  // namespace
