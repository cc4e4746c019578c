// The command prompt on the simulated machine: the prompt with the current
// directory, the command line handed to the interpreter, its output in
// the window, a failing interpreter, and leaving.
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "tool_scenario.h"

namespace {

using namespace keys;
using sim::keys;

std::vector<std::pair<int, std::string>> prompt_texts() {
    return {{3, "DIRCMD=/B"}, {27, "Key:next Esc:leave"}, {28, "%s>"}, {29, "\n"}, {31, "No shell"}};
}

TEST(command_prompt, runs_the_typed_line_and_shows_its_output_after_it) {
    tool_test::scenario s(prompt_texts());
    s.m.command_output = {"hello\n"};
    const auto run = s.run(keys({"5", "echo hello", ENTER}));
    ASSERT_EQ(run.commands, std::vector<std::string>{"echo hello"});
    EXPECT_EQ(run.row(1), "C:\\>echo hello");
    EXPECT_EQ(run.row(2), "hello");
    EXPECT_EQ(run.how, sim::ending::out_of_keys);  // waiting for a key
    EXPECT_EQ(run.row(3), "Key:next Esc:leave");

    // Any key but a cancel key prompts again, after the output, where the
    // keys were shown.
    const auto again = s.run(keys({"5", "echo hello", ENTER, ENTER}));
    EXPECT_EQ(again.row(3), "C:\\>");
    const auto left = s.run(keys({"5", "echo hello", ENTER, ESC}));
    EXPECT_EQ(left.row(1), "Item 1");
}

// A typed line that fills its row is ended by the wrap at the right edge:
// the output follows on the next row, with no blank row between.
TEST(command_prompt, a_line_that_fills_its_row_leaves_no_blank_row) {
    tool_test::scenario s(prompt_texts());
    s.m.command_output = {"hello\n"};
    const std::string line = "echo hello" + std::string(6, ' ') + "x";  // 21 with the prompt
    const auto run = s.run(keys({"5", line.c_str(), ENTER}));
    EXPECT_EQ(run.row(1), "C:\\>" + line);
    EXPECT_EQ(run.row(2), "hello");
    EXPECT_EQ(run.row(3), "Key:next Esc:leave");
}

TEST(command_prompt, shows_the_current_directory) {
    tool_test::scenario s(prompt_texts());
    s.drive.write("WORK/x", "");
    s.m.current_directory = "C:\\WORK";
    const auto run = s.run(keys({"5"}));
    EXPECT_EQ(run.row(1), "C:\\WORK>");
}

TEST(command_prompt, output_wraps_and_scrolls_in_the_window) {
    tool_test::scenario s(prompt_texts());
    std::string output;
    for (int i = 1; i <= 20; ++i) output += "line " + std::to_string(i) + "\n";
    output += std::string(30, 'x') + "\n";
    s.m.command_output = {output};
    const auto run = s.run(keys({"5", "ls", ENTER}));
    EXPECT_EQ(run.row(5), "line 20");
    EXPECT_EQ(run.row(6), std::string(21, 'x'));
    EXPECT_EQ(run.row(7), std::string(9, 'x'));
    EXPECT_EQ(run.row(8), "Key:next Esc:leave");
}

TEST(command_prompt, a_cancelled_line_runs_nothing_and_does_not_leave) {
    tool_test::scenario s(prompt_texts());
    const auto run = s.run(keys({"5", "ab", ESC, ENTER}));
    EXPECT_TRUE(run.commands.empty());
    EXPECT_EQ(run.row(1), "C:\\>ab");
    EXPECT_EQ(run.row(2), "C:\\>");
    const auto left = s.run(keys({"5", ESC, CANCEL}));
    EXPECT_EQ(left.row(1), "Item 1");
}

// Ctrl-C is a shell's here: it drops the line being typed with a new prompt
// at once, and at the wait after a command it goes on to the next prompt.
TEST(command_prompt, ctrl_c_drops_the_line_and_continues_after_a_command) {
    constexpr dos::key_code ctrl_c = 0x2E03;
    tool_test::scenario s(prompt_texts());
    const auto run = s.run(keys({"5", "ab", ctrl_c, "x", ENTER, ctrl_c}));
    EXPECT_EQ(run.commands, std::vector<std::string>{"x"});
    EXPECT_EQ(run.row(1), "C:\\>ab^C");
    EXPECT_EQ(run.row(2), "C:\\>x");
    EXPECT_EQ(run.row(3), "C:\\>");
    // On an empty line too; Esc cancels the line and Esc at the wait leaves.
    const auto left = s.run(keys({"5", ctrl_c, ESC, ESC}));
    EXPECT_EQ(left.row(1), "Item 1");
}

TEST(command_prompt, an_interpreter_that_cannot_start_is_reported_with_the_system_message) {
    tool_test::scenario s(prompt_texts());
    s.m.command_status = {-1, 3};
    const auto run = s.run(keys({"5", "dir", ENTER, ENTER, "dir", ENTER}));
    EXPECT_EQ(run.err, "No shell: No such file or directory\n");
    EXPECT_EQ(run.row(2), "No shell: No such fil");
    EXPECT_EQ(run.row(4), "C:\\>dir");
    EXPECT_EQ(run.commands.size(), 2u);
}

TEST(command_prompt, adds_the_environment_entry_on_each_entry_on_the_calculator_only) {
    tool_test::scenario calculator(prompt_texts());
    const auto twice = calculator.run(keys({"5", ESC, ESC, "5"}));
    EXPECT_EQ(twice.environment, (std::vector<std::string>{"DIRCMD=/B", "DIRCMD=/B"}));

    tool_test::scenario pc(prompt_texts(), 80, 25);
    const auto run = pc.run(keys({"5", "x", ENTER}));
    EXPECT_TRUE(run.environment.empty());
    EXPECT_EQ(run.commands, std::vector<std::string>{"x"});
}

}  // namespace
