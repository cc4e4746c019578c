// run_command: the interpreter, its output on the console as it arrives,
// and the ways a command ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/common/drives.h"
#include "platform/dos.h"
#include "platform/host/command_output.h"
#include "tests/platform_files/host_tree.h"
#include "tests/platform_programs/console_stub.h"

namespace {

using test_files::host_tree;

class run_command : public ::testing::Test {
protected:
    void SetUp() override {
        console_stub::reset();
        ::unsetenv("COMSPEC");
    }
    void TearDown() override {
        ::unsetenv("COMSPEC");
        dos::drives::clear_all();
    }
};

TEST(command_output, utf8_becomes_code_page_437_even_when_cut_into_pieces) {
    const struct {
        std::string utf8;
        std::string cp437;
    } cases[] = {
        {"plain\r\n", "plain\r\n"},
        {"caf\xC3\xA9 \xE2\x96\x88\xE2\x95\x90", "caf\x82 \xDB\xCD"},  // é, full block, double line
        {"\xE4\xB8\xAD!", "?!"},                                      // no glyph for it
        {"a\xFF" "b\xC3", "a?b?"},                                    // a stray byte; a sequence cut off at the end
        {"\xC3" "A", "?A"},                                           // a lead byte without its follower
        {"\xC0\xA9", "?"},                                            // an overlong form
    };
    for (const auto& c : cases)
        for (std::size_t piece : {c.utf8.size(), std::size_t{1}}) {
            dos::host::utf8_to_cp437 decoder;
            std::string out;
            for (std::size_t at = 0; at < c.utf8.size(); at += piece)
                decoder.feed(c.utf8.data() + at, std::min(piece, c.utf8.size() - at), out);
            decoder.finish(out);
            EXPECT_EQ(out, c.cp437) << c.utf8 << " in pieces of " << piece;
        }
}

TEST_F(run_command, shows_both_streams_at_the_cursor_and_returns_the_status) {
    console_stub::screen.go_to(1, 3);
    const int status = dos::run_command("printf 'caf\\303\\251\\n'; sleep 0.1; printf 'x\\344\\270\\255y\\n' >&2; exit 7");
    EXPECT_EQ(status, 7);
    EXPECT_EQ(console_stub::out, "caf\x82\n");
    EXPECT_EQ(console_stub::err, "x?y\n");
    EXPECT_EQ(console_stub::screen.row_bytes(3), "caf\x82");
    EXPECT_EQ(console_stub::screen.row_bytes(4), "x?y");
}

TEST_F(run_command, the_typed_line_reaches_the_shell_as_utf8) {
    // "é" and "½" as the line editor stores them, in code page 437.
    const int status = dos::run_command("printf '%s' '\x82\xAB' | od -An -tx1 | tr -d ' \n'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console_stub::out, "c3a9c2bd\n");  // the shell saw UTF-8
}

// The shell's own messages, as for the line alone: nothing of how the
// line is handed to it shows.
TEST_F(run_command, error_lines_are_the_shells_own) {
    const struct {
        const char* line;
        const char* err;
    } cases[] = {
        {"nosuchcmd", "sh: 1: nosuchcmd: not found\n"},
        {"true; nosuchcmd a b", "sh: 1: nosuchcmd: not found\n"},
        {"cd /nonexistent-dir", "sh: 1: cd: can't cd to /nonexistent-dir\n"},
        {"echo (", "sh: 1: Syntax error: end of file unexpected (expecting \")\")\n"},
    };
    for (const auto& c : cases) {
        console_stub::reset();
        EXPECT_NE(dos::run_command(c.line), 0) << c.line;
        EXPECT_EQ(console_stub::err, c.err) << c.line;
    }
}

TEST_F(run_command, output_appears_while_the_command_still_runs) {
    EXPECT_EQ(dos::run_command("echo first; sleep 0.3; echo second"), 0);
    ASSERT_FALSE(console_stub::at_flush.empty());
    EXPECT_EQ(console_stub::at_flush.front(), "first\n");
    EXPECT_EQ(console_stub::out, "first\nsecond\n");
}

TEST_F(run_command, commands_inherit_added_environment_entries) {
    char entry[] = "KAVRIL_PROMPT_TEST=a=b";
    ASSERT_EQ(dos::add_environment(entry), 0);
    entry[19] = 'X';  // the entry was copied
    EXPECT_EQ(dos::run_command("echo \"$KAVRIL_PROMPT_TEST\""), 0);
    EXPECT_EQ(console_stub::out, "a=b\n");
    for (const char* bad : {"NO_EQUALS", "=value"}) {
        EXPECT_EQ(dos::add_environment(bad), -1);
        EXPECT_EQ(dos::error_code(), EINVAL);
    }
    ::unsetenv("KAVRIL_PROMPT_TEST");
}

TEST_F(run_command, uses_the_interpreter_that_comspec_names) {
    host_tree tree;
    tree.write("fakesh", "#!/bin/sh\necho \"fake $1 $2\"\nexit 5\n", 0755);
    dos::drives::clear_all();
    dos::drives::set('C', tree.root);
    for (const std::string& comspec : {tree.path("fakesh"), std::string("C:\\FAKESH")}) {
        console_stub::reset();
        ::setenv("COMSPEC", comspec.c_str(), 1);
        EXPECT_EQ(dos::run_command("dir /w"), 5) << comspec;
        EXPECT_EQ(console_stub::out, "fake -c dir /w\n") << comspec;
    }
    console_stub::reset();
    ::setenv("COMSPEC", "C:\\NOSUCH.COM", 1);
    EXPECT_EQ(dos::run_command("echo never"), -1);
    EXPECT_EQ(dos::error_code(), ENOENT);
    EXPECT_EQ(console_stub::out, "");
}

TEST_F(run_command, ctrl_c_stops_the_command) {
    console_stub::keys = {0x2E03};
    console_stub::after = "start";
    console_stub::after_ms = 300;  // once the sleep surely runs
    EXPECT_EQ(dos::run_command("echo start; sleep 20; echo never"), 128 + SIGINT);
    EXPECT_EQ(console_stub::out, "start\n^C\n");  // its terminal's echo, and the line ended for the next prompt
}

TEST_F(run_command, a_command_that_ignores_ctrl_c_ends_at_the_second) {
    console_stub::keys = {0x2E03, 0x2E03};
    console_stub::after = "start";
    console_stub::after_ms = 300;
    EXPECT_EQ(dos::run_command("trap '' INT; echo start; sleep 20"), 128 + SIGKILL);
}

TEST_F(run_command, the_command_reads_what_the_user_types_on_a_terminal_of_its_own) {
    // Typed keys are echoed by the command's terminal; Backspace erases.
    console_stub::keys = {0x2D78, 0x1579, 0x1F73, 0x0E08, 0x2C7A, 0x1C0D};  // x y s Backspace z Enter
    console_stub::after = "ask";
    EXPECT_EQ(dos::run_command("echo ask; read a; echo \"got $a\"; [ -t 0 ] && [ -t 1 ] && echo tty; "
                               "stty size; echo \"$TERM\""),
              0);
    EXPECT_EQ(console_stub::out, "ask\nxys\b \bz\ngot xyz\ntty\n12 40\ndumb\n");
    EXPECT_EQ(console_stub::screen.row_bytes(2), "xyz");
}

TEST_F(run_command, ends_a_last_line_without_line_end_and_keeps_binary_bytes_off_the_terminal) {
    console_stub::screen.go_to(1, 3);
    EXPECT_EQ(dos::run_command("printf 'no end\\033[2J\\001\\377'"), 0);
    EXPECT_EQ(console_stub::out, "no end\x1b[2J\x01?\n");  // bytes for the screen model, never raw to a terminal
    EXPECT_EQ(console_stub::screen.cursor_row, 4);
    EXPECT_EQ(console_stub::screen.cursor_column, 1);
}

TEST_F(run_command, much_output_comes_through_whole) {
    EXPECT_EQ(dos::run_command("seq 100000"), 0);
    EXPECT_EQ(console_stub::out.size(), 588895u);
    EXPECT_EQ(console_stub::screen.row_bytes(11), "100000");
}

TEST_F(run_command, a_change_of_directory_stays_as_on_dos) {
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    host_tree tree;
    tree.write("sub/x", "");
    const std::string line = "cd '" + tree.path("sub") + "' && echo $1; exit 4";
    EXPECT_EQ(dos::run_command(line.c_str()), 4);
    EXPECT_EQ(console_stub::out, "\n");  // the line sees no arguments of the shell's own
    char now[4096];
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), tree.path("sub"));
    EXPECT_EQ(dos::run_command("cd /nonexistent-dir; true"), 0);
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), tree.path("sub"));
    ASSERT_EQ(::chdir(before), 0);
}

TEST_F(run_command, a_program_left_in_the_background_does_not_hold_the_console) {
    // It is hung up with the command's terminal when the interpreter ends.
    EXPECT_EQ(dos::run_command("sleep 20 & echo started"), 0);
    EXPECT_EQ(console_stub::out, "started\n");
}

}  // namespace
