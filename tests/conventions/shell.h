// Shell commands and files for the conventions tests.
#pragma once

#include <string>
#include <vector>

namespace conventions {

struct command_result {
    int status = -1;     // exit status; -1 when it did not exit normally
    std::string output;  // standard output and error together
};

command_result run(const std::string& command);
std::string shell_quoted(const std::string& text);  // for a shell command line
std::string read_file(const std::string& path);
// The programs this build makes (kavril, strindex, and explorer once built).
std::vector<std::string> built_programs();

// A fresh directory, removed with everything in it at the end of the scope.
struct scratch_dir {
    std::string path;
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
};

}  // namespace conventions
