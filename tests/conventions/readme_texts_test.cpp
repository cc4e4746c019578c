// The README's way of rebuilding K_TEXT.DAT from texts/k_text.txt by hand,
// run as written in a scratch copy of the tree's layout, gives the file
// the build makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shell.h"

namespace {

using conventions::run;
using conventions::shell_quoted;

// The indented command lines that follow `lead` in the README.
std::vector<std::string> commands_after(const std::string& readme, const std::string& lead) {
    std::vector<std::string> commands;
    const std::size_t at = readme.find(lead);
    if (at == std::string::npos) return commands;
    std::istringstream lines(readme.substr(at + lead.size()));
    std::string line;
    std::getline(lines, line);  // the rest of the lead's line
    while (std::getline(lines, line) && (line.empty() || line.rfind("    ", 0) == 0))
        if (!line.empty()) commands.push_back(line.substr(4));
    return commands;
}

TEST(readme, rebuilding_k_text_dat_by_hand_gives_the_built_file) {
    namespace fs = std::filesystem;
    const std::vector<std::string> commands =
        commands_after(conventions::read_file(SOURCE_DIR "/README.md"), "By hand, the same two steps are");
    ASSERT_EQ(commands.size(), 2u) << "the README shows no commands for it";

    const fs::path scratch = fs::temp_directory_path() / ("kavril-readme-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "texts");
    fs::create_directories(scratch / "build/release/bin");
    fs::create_directories(scratch / "build/release/texts");
    fs::copy_file(SOURCE_DIR "/texts/k_text.txt", scratch / "texts/k_text.txt");
    fs::copy_file(COMPILE_TEXTS_PATH, scratch / "build/release/texts/compile_texts");
    fs::copy_file(STRINDEX_PATH, scratch / "build/release/bin/strindex");
    for (const std::string& command : commands) {
        // strindex waits for a key at the end: Enter. It frees nothing
        // before it ends, which a sanitizer build must not take for a leak.
        const auto done = run("export ASAN_OPTIONS=detect_leaks=0; cd " + shell_quoted(scratch.string()) +
                              " && printf '\\r' | { " + command + "; }");
        EXPECT_EQ(done.status, 0) << command << "\n" << done.output;
    }
    EXPECT_EQ(conventions::read_file((scratch / "build/release/bin/K_TEXT.DAT").string()),
              conventions::read_file(KTEXT_PATH));
    fs::remove_all(scratch);
}

}  // namespace
