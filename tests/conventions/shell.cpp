/*
 * Runs shell commands and collects their output for the tests, and supplies the quoting and
 * program names those commands are built from.
 */
#include "shell.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace conventions {

command_result run(const std::string& command) {
    command_result result;
    // The braces make 2>&1 cover the whole command, each part of a pipe included.
    std::FILE* pipe = ::popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A shell ended by a signal leaves the status at -1.
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    // it's becomes 'it'\''s': close, escaped quote, reopen.
    for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<std::string> built_programs() {
    std::vector<std::string> names;
    std::stringstream list(BUILT_PROGRAMS);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

}  // namespace conventions
