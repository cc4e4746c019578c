// Shell commands and files for the conventions tests.
#pragma once

#include <string>
#include <vector>

#include "read_file.h"

namespace conventions {

struct command_result {
    int status = -1;     // exit status; -1 when it did not exit normally
    std::string output;  // standard output and error together
};

command_result run(const std::string& command);
std::string shell_quoted(const std::string& text);  // for a shell command line
using test_support::read_file;
// The programs this build makes (kavril, strindex, and explorer once built).
std::vector<std::string> built_programs();

}  // namespace conventions
