/*
 * Runs a shell command line in a given directory, feeding it input and collecting its output
 * through two short-lived files there, and returns the exit status with the output.
 */
#include "run_tool.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace texts_test {

namespace {

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

tool_run run_tool(const std::string& directory, const std::string& command, const std::string& input) {
    const std::string in = directory + "/tool.in";
    const std::string out = directory + "/tool.out";
    write_file(in, input);
    const std::string line = "cd '" + directory + "' && " + command + " <tool.in >tool.out 2>&1";
    const int raw = std::system(line.c_str());
    tool_run run;
    // system gives a wait status, not an exit code; without a normal exit the status keeps its -1.
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.output = read_file(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return run;
}

}  // namespace texts_test
