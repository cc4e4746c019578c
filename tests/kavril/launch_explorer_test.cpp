// Menu keys 4 and B: kavril replaces itself with explorer, beside it.
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace {

using sim::keys;
using test_support::menu_of;
using test_support::prepared_text_file;
using test_support::texts_with;

// One simulated machine with its own drive. Files a test writes to the drive stay there from one
// press to the next, while each press runs kavril from its start.
struct launcher : sim::machine {
    sim::temp_dir drive;
    explicit launcher(const std::string& explorer_name) {
        // The base machine is constructed before the drive member, so the path can be set only
        // here in the body.
        drive_c = drive.path;
        drive.write("KAVRIL/K_TEXT.DAT", prepared_text_file(texts_with(251, {{1, "DE"}, {4, menu_of(12)},
                                                                              {17, explorer_name}})));
    }
    sim::outcome press(const char* key, const std::vector<std::string>& args = {"0", "nosplash"}) {
        // Inside this struct a plain keys is the machine's member, which hides the
        // using-declaration above, so the function needs its sim:: prefix.
        keys = sim::keys({key});
        return sim::run(*this, kavril_main, args);
    }
};

TEST(launch_explorer, key_4_opens_the_file_operations_and_key_b_the_drive_scan) {
    launcher m("EXPLORER.EXE");
    m.drive.write("KAVRIL/EXPLORER.EXE", "explorer");
    const auto ops = m.press("4");
    EXPECT_EQ(ops.how, sim::ending::replaced);
    EXPECT_EQ(ops.replaced_by, "C:\\KAVRIL\\EXPLORER.EXE");
    // The program itself comes first, then kavril's own path and text 1; the closing "1" comes
    // with key 4 only.
    EXPECT_EQ(ops.replace_args,
              (std::vector<std::string>{"C:\\KAVRIL\\EXPLORER.EXE", "C:\\KAVRIL\\KAVRIL.EXE", "DE", "1"}));

    // A copy under another name has the same texts, so the run differs in its arguments and key
    // alone, and neither argument is passed on.
    m.drive.write("KAVRIL/OTHER.DAT", m.drive.read("KAVRIL/K_TEXT.DAT"));
    const auto scan_other = m.press("B", {"OTHER.DAT", "x"});
    EXPECT_EQ(scan_other.how, sim::ending::replaced);
    EXPECT_EQ(scan_other.replace_args,
              (std::vector<std::string>{"C:\\KAVRIL\\EXPLORER.EXE", "C:\\KAVRIL\\KAVRIL.EXE", "DE"}));
}

TEST(launch_explorer, a_name_without_extension_finds_com_then_exe) {
    // Each pass has a fresh drive with just one of the two files, so each extension has to be
    // found without the other.
    for (const char* file : {"EXPLORER.COM", "EXPLORER.EXE"}) {
        launcher m("explorer");
        m.drive.write(std::string("KAVRIL/") + file, "explorer");
        const auto run = m.press("B");
        EXPECT_EQ(run.how, sim::ending::replaced) << file;
        // Skipping the 8 letters of EXPLORER leaves ".COM" or ".EXE"; the name before it keeps the
        // lower case of text 17.
        EXPECT_EQ(run.replaced_by, std::string("C:\\KAVRIL\\explorer") + (file + 8)) << file;
    }
}

TEST(launch_explorer, a_missing_explorer_ends_kavril_with_status_one_and_no_message) {
    launcher m("EXPLORER.EXE");
    // This run supplies the menu screen that the failed launch must leave unchanged.
    const auto menu = m.press("x");
    const auto run = m.press("4");
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.screen_text(), menu.screen_text());
    EXPECT_EQ(run.err, "");
}

TEST(launch_explorer, a_path_that_does_not_fit_is_not_cut_short) {
    launcher m(std::string(260, 'X'));
    // "C:\KAVRIL\" is 10 characters, so this file's path has 255, where the full one has 270. A
    // path cut there would find this program and end as replaced.
    m.drive.write("KAVRIL/" + std::string(245, 'X'), "a program named like the cut path");
    const auto run = m.press("B");
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
}

// kavril in a directory deeper than a DOS path (its DOS path well past 128
// characters) still hands over, with its whole path to come back to.
TEST(launch_explorer, a_deep_directory_hands_over_with_the_whole_paths) {
    // The same directory twice: with a forward slash for writing to the drive, and as the DOS
    // path, 205 characters with its last backslash.
    const std::string deep = std::string(100, 'D') + "/" + std::string(100, 'E');
    const std::string dos_deep = "C:\\" + std::string(100, 'D') + "\\" + std::string(100, 'E') + "\\";
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = dos_deep + "KAVRIL.EXE";
    drive.write(deep + "/K_TEXT.DAT",
                prepared_text_file(texts_with(251, {{1, "DE"}, {4, menu_of(12)}, {17, "EXPLORER.EXE"}})));
    drive.write(deep + "/EXPLORER.EXE", "explorer");
    m.keys = sim::keys({"B"});
    const auto run = sim::run(m, kavril_main, {"0", "nosplash"});
    EXPECT_EQ(run.how, sim::ending::replaced);
    EXPECT_EQ(run.replace_args, (std::vector<std::string>{dos_deep + "EXPLORER.EXE", dos_deep + "KAVRIL.EXE", "DE"}));
}

}  // namespace
