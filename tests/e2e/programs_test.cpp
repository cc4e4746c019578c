// kavril and strindex themselves on a pseudo-terminal: a closed input ends
// them, and a text file that is a FIFO is refused rather than waited on.
// Each run uses a copy of the program in a directory of its own, since the
// text file lies beside the program.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

namespace fs = std::filesystem;

struct program {
    const char* name;
    const char* binary;
    std::vector<std::string> args;  // naming K_TEXT.DAT
};

const program programs[] = {
    {"kavril", KAVRIL, {"0", "nosplash"}},
    {"strindex", STRINDEX, {"K_TEXT.DAT"}},
};

struct installed {
    std::string dir;
    std::string path;
    explicit installed(const program& p) {
        std::string pattern = (fs::temp_directory_path() / "kavril-e2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
        path = dir + "/" + p.name;
        fs::copy_file(p.binary, path);
    }
    ~installed() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string file(const char* name) const { return dir + "/" + name; }
};

e2e::pty_options options_for(const program& p) {
    e2e::pty_options o = e2e::sized(80, 25);
    o.args = p.args;
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the programs keep their blocks for the whole run
    return o;
}

TEST(Programs, AClosedInputEndsThemWithStatus1) {
    for (const program& p : programs) {
        SCOPED_TRACE(p.name);
        installed at(p);
        fs::copy_file(TEXT_FILE, at.file("K_TEXT.DAT"));
        e2e::pty_options o = options_for(p);
        o.stdin_closed = true;
        e2e::pty_terminal t(at.path, o);
        ASSERT_TRUE(t.wait_exit()) << t.screen_text();
        EXPECT_EQ(t.exit_status(), 1);
        e2e::expect_terminal_as_found(t);
    }
}

TEST(Programs, AFifoAsTheTextFileIsReportedAndAskedForAgain) {
    for (const program& p : programs) {
        SCOPED_TRACE(p.name);
        installed at(p);
        ASSERT_EQ(::mkfifo(at.file("K_TEXT.DAT").c_str(), 0666), 0);
        e2e::pty_terminal t(at.path, options_for(p));
        ASSERT_TRUE(t.wait_for_text("Not a regular file")) << t.screen_text();
        EXPECT_NE(t.screen_text().find("ERROR openning file: Not a regular file"), std::string::npos)
            << t.screen_text();
        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.wait_for_text("path?:")) << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        if (std::string(p.name) == "strindex") {
            ASSERT_TRUE(t.wait_for_text("without this file")) << t.screen_text();
            t.key(VTERM_KEY_ENTER);
        }
        ASSERT_TRUE(t.wait_exit()) << t.screen_text();
        EXPECT_EQ(t.exit_status(), 1);
        e2e::expect_terminal_as_found(t);
    }
}

}  // namespace
