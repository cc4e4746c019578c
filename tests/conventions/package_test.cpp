// The Debian package of this build, made with cpack and unpacked with
// dpkg -x into a scratch root (make_package.cmake), and kavril started from
// there on a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

namespace fs = std::filesystem;
using conventions::shell_quoted;
using conventions::run;

// Inspects the built package file with dpkg-deb and lintian, and its unpacked tree through the
// file system and by starting kavril there. The package's path is looked up once for the whole
// suite and shared through a static member, and each test stops before its body when none was
// found. The tree under root must already be unpacked, as nothing here does it.
class debian_package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const auto& entry : fs::directory_iterator(PACKAGE_DIR "/out"))
            if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    void SetUp() override { ASSERT_FALSE(deb.empty()) << "no package in " PACKAGE_DIR "/out"; }

    static std::string deb;
    static inline const std::string root = PACKAGE_DIR "/root";
};

std::string debian_package::deb;

TEST_F(debian_package, is_named_and_declares_its_libraries) {
    // The name goes on after the version's underscore, and that part is left open.
    EXPECT_EQ(fs::path(deb).filename().string().rfind("kavril_" KAVRIL_VERSION "_", 0), 0u) << deb;
    const auto fields = run("dpkg-deb -f " + shell_quoted(deb) + " Package Version Depends");
    ASSERT_EQ(fields.status, 0) << fields.output;
    EXPECT_NE(fields.output.find("Package: kavril\n"), std::string::npos) << fields.output;
    EXPECT_NE(fields.output.find("Version: " KAVRIL_VERSION "\n"), std::string::npos) << fields.output;
    for (const char* library : {"libc6", "libtinfo6", "libstdc++6"})
        EXPECT_NE(fields.output.find(library), std::string::npos) << library << " in " << fields.output;
}

TEST_F(debian_package, passes_lintian_without_an_error_or_a_warning) {
    // Standard output only: the error stream says that root runs it.
    const auto lint = run("lintian --no-cfg --fail-on error,warning " + shell_quoted(deb) + " 2>/dev/null");
    // The shell gives 127 for a command it cannot find, so a missing tool is told apart from a
    // package with findings.
    ASSERT_NE(lint.status, 127) << "lintian is missing (scripts/install-deps.sh --tests installs it)";
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(lint.output, "");
}

TEST_F(debian_package, installs_the_programs_their_text_file_and_man_pages_in_the_usual_places) {
    for (const std::string& program : conventions::built_programs()) {
        const fs::path link = fs::path(root) / "usr/bin" / program;
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        // The link is relative, so it leads to usr/lib/kavril both in the scratch root and in an
        // installed system.
        EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/kavril") / program);
        EXPECT_TRUE(fs::is_regular_file(fs::path(root) / "usr/lib/kavril" / program)) << program;
        EXPECT_TRUE(fs::is_regular_file(fs::path(root) / "usr/share/man/man1" / (program + ".1.gz"))) << program;
    }
    // Compared inside EXPECT_TRUE, so a mismatch does not print both files' contents.
    EXPECT_TRUE(conventions::read_file(root + "/usr/lib/kavril/K_TEXT.DAT") == conventions::read_file(KTEXT_PATH));
}

TEST_F(debian_package, kavril_starts_from_the_unpacked_tree_and_finds_its_texts) {
    e2e::pty_options o = e2e::sized(21, 8);
    // Leaks reported at the end by a sanitizer build would change the exit status expected below.
    o.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // Started through the link in usr/bin, while K_TEXT.DAT lies beside the real file in
    // usr/lib/kavril.
    e2e::pty_terminal t(root + "/usr/bin/kavril", o);
    ASSERT_TRUE(t.wait_for_text("KAVRIL")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("Key codes")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

}  // namespace
