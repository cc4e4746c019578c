// Every installed program has its man page, installed compressed under
// share/man/man1, rendering without a single warning and holding the
// sections a reader looks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell.h"

namespace {

using conventions::shell_quoted;
using conventions::run;

std::string man_page(const std::string& program) {
    return std::string(INSTALL_PREFIX) + "/share/man/man1/" + program + ".1.gz";
}

TEST(man_pages, every_installed_program_has_one) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(INSTALL_PREFIX) / "bin";
    int programs = 0;
    // Walks what was installed rather than the build's list; the count below then catches a
    // program missing from bin, or one too many.
    for (const auto& entry : fs::directory_iterator(bin)) {
        ++programs;
        EXPECT_TRUE(fs::exists(man_page(entry.path().filename().string()))) << entry.path();
    }
    EXPECT_EQ(programs, static_cast<int>(conventions::built_programs().size()));
}

TEST(man_pages, render_without_warnings_and_hold_the_usual_sections) {
    for (const std::string& program : conventions::built_programs()) {
        const std::string page = shell_quoted(man_page(program));
        // -ww turns on all groff warnings and -z drops the formatted page. run() joins standard
        // error to the output, so a warning, or a complaint from gzip, makes it non-empty; the
        // status is groff's alone, as the last in the pipe.
        const auto rendered = run("gzip -dc " + page + " | groff -man -ww -z");
        EXPECT_EQ(rendered.status, 0) << program;
        EXPECT_EQ(rendered.output, "") << program;

        const auto source = run("gzip -dc " + page);
        ASSERT_EQ(source.status, 0) << program;
        EXPECT_NE(source.output.find("\"kavril " KAVRIL_VERSION "\""), std::string::npos)
            << program << ": the title line names the version";
        // The heading must end its line and stand unquoted: .SH "EXIT STATUS" would not match.
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "ENVIRONMENT", "FILES",
                                    "EXIT STATUS", "SEE ALSO"})
            EXPECT_NE(source.output.find(std::string(".SH ") + section + "\n"), std::string::npos)
                << program << ": " << section;
    }
}

}  // namespace
