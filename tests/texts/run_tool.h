// Running a built tool from a test: a shell command line in a directory,
// its output kept in a file there.
#pragma once

#include <string>

#include "read_file.h"

namespace texts_test {

struct tool_run {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string output;  // standard output and error together
};

// Runs `command` (a shell command line) in `directory`, with `input` as its
// standard input.
tool_run run_tool(const std::string& directory, const std::string& command, const std::string& input = {});

using test_support::read_file;

}  // namespace texts_test
