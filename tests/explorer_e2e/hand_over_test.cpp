// kavril's keys B and 4 start explorer, which hands back to kavril's menu,
// in a real terminal: the screen is never given back in between, keys typed
// meanwhile arrive once, and a program run from the list gets the terminal
// as it was found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;

const std::string leave_alternate_screen = "\x1b[?1049l";
const std::string enter_alternate_screen = "\x1b[?1049h";

std::string directory_of(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return {};
    const std::string r = resolved;
    return r.substr(0, r.rfind('/'));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Drive C: a fixture directory of programs; drive K: the installed programs.
struct fixture {
    std::string drive_c;
    fixture() {
        char name[] = "/tmp/explorer-e2e-XXXXXX";
        drive_c = ::mkdtemp(name);
        for (int i = 1; i <= 10; ++i) write("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".EXE", "data");
        // Waits for a line, so that the test sees the terminal it runs in.
        write("RUNME.EXE", "#!/bin/sh\necho SCRIPT RAN\nread line\necho \"GOT $line\" > " + drive_c + "/got.txt\n");
        ::chmod((drive_c + "/RUNME.EXE").c_str(), 0755);
        write("VIEW.TXT", "Hello viewer\r\nline two\n");
    }
    ~fixture() { std::system(("rm -rf '" + drive_c + "'").c_str()); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(drive_c + "/" + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(drive_c + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    pty_options options(int columns = 21, int rows = 8) const {
        pty_options o = e2e::sized(columns, rows);
        o.args = {"0", "nosplash"};
        o.env = {"ASAN_OPTIONS=detect_leaks=0", "KAVRIL_DRIVE_C=" + drive_c,
                 "KAVRIL_DRIVE_K=" + directory_of(INSTALLED_KAVRIL)};
        return o;
    }
};

bool at_main_menu(pty_terminal& t) {
    return t.wait_for([&] { return t.row(1).find("Key codes") != std::string::npos; });
}

// Key B at the menu: explorer's list of drive C, its eighth row shown.
bool list_from_key_b(pty_terminal& t) {
    t.unichar('B');
    return t.wait_for([&] { return t.row(8).find("H  C:\\F08.EXE") == 0; });
}

TEST(explorer_hand_over, key_b_lists_the_drive_and_esc_comes_back_to_the_menu_without_the_splash) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options());
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    ASSERT_TRUE(list_from_key_b(t)) << t.screen_text();
    EXPECT_EQ(t.row(1), "A  C:\\F01.EXE");
    EXPECT_FALSE(t.cursor_visible());

    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_EQ(count(t.raw_terminal_output(), leave_alternate_screen), 0u) << "the normal screen showed in between";

    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

// The terminal enters the programs' own screen once, so that the cursor it
// saved then is the shell's when it leaves it (libvterm keeps only one saved
// cursor): the shell's line stays and its cursor is back below it.
TEST(explorer_hand_over, the_shell_gets_its_screen_and_cursor_back_after_the_hand_overs) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options(80, 25));
    t.feed_terminal("$ kavril\r\n");  // before any of the program's output
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(list_from_key_b(t)) << t.screen_text();
        t.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    }
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
    EXPECT_EQ(count(t.raw_terminal_output(), enter_alternate_screen), 1u);
    EXPECT_EQ(count(t.raw_terminal_output(), "\x1b[?25h"), 1u) << "the cursor showed before the end";
    EXPECT_EQ(t.screen_text().substr(0, 9), "$ kavril\n") << t.screen_text();
    EXPECT_EQ(t.cursor_row(), 2);
    EXPECT_EQ(t.cursor_column(), 1);
}

TEST(explorer_hand_over, keys_typed_during_the_hand_over_arrive_once) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options());
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    t.unichar('B');
    t.key(VTERM_KEY_DOWN);  // typed before explorer has started
    ASSERT_TRUE(t.wait_for([&] { return t.row(8).find("H  C:\\F09.EXE") == 0; })) << t.screen_text();
    EXPECT_EQ(t.row(1).find("A  C:\\F02.EXE"), 0u) << t.screen_text();

    t.unichar('q', VTERM_MOD_ALT);  // the calculator's cancel key (a lone Esc waits for what follows)
    t.key(VTERM_KEY_DOWN);          // typed before kavril is back
    ASSERT_TRUE(t.wait_for([&] { return t.row(1).find("2 Character table") == 0; })) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    e2e::expect_terminal_as_found(t);
}

TEST(explorer_hand_over, key_4_opens_the_file_operations_search_and_viewer) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options());
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    t.unichar('4');
    ASSERT_TRUE(t.wait_for_row(1, "File operation")) << t.screen_text();
    e2e::send(t, e2e::vterm_function(3));
    ASSERT_TRUE(t.wait_for_row(1, "Find :")) << t.screen_text();
    t.type("c:\\view.txt");
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_row(8, "Find next ?")) << t.screen_text();
    EXPECT_EQ(t.row(2), "Result : VIEW.TXT");
    EXPECT_EQ(t.row(3), "Size   : 23");
    e2e::send(t, e2e::vterm_function(2));
    ASSERT_TRUE(t.wait_for_row(8, "  147 (  0) F2: go")) << t.screen_text();
    EXPECT_EQ(t.row(1), "Hello viewer┘.line tw");
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_row(2, "Result : VIEW.TXT")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_row(1, "File operation")) << t.screen_text();
    t.unichar('x');  // any other key hands back
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    EXPECT_EQ(count(t.raw_terminal_output(), leave_alternate_screen), 0u);
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    e2e::expect_terminal_as_found(t);
}

TEST(explorer_hand_over, a_program_run_from_the_list_gets_the_terminal_as_it_was_found) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options(80, 25));
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    ASSERT_TRUE(list_from_key_b(t)) << t.screen_text();
    t.key(VTERM_KEY_DOWN);
    t.key(VTERM_KEY_DOWN);
    t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_for([&] { return t.row(8).find("H  C:\\RUNME.EXE") == 0; })) << t.screen_text();
    t.unichar('H');
    ASSERT_TRUE(t.wait_for_text("Run C:\\RUNME.EXE ?")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_text("SCRIPT RAN")) << t.screen_text();
    e2e::expect_terminal_as_found(t);
    t.type("typed\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(f.read("got.txt"), "GOT typed\n");
    e2e::expect_terminal_as_found(t);
}

TEST(explorer_hand_over, an_explorer_that_cannot_start_still_gives_the_terminal_back) {
    fixture f;
    pty_terminal t(INSTALLED_KAVRIL, f.options(30, 10));
    ASSERT_TRUE(at_main_menu(t)) << t.screen_text();
    t.resize(20, 6);  // too small for explorer, which ends before its console starts
    t.unichar('B');
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    e2e::expect_terminal_as_found(t);
    // Its message stays on the normal screen (it wraps at 20 columns).
    std::string shown;
    for (int r = 1; r <= t.rows(); ++r) shown += t.row(r);
    EXPECT_NE(shown.find("this terminal has 20x6 characters"), std::string::npos) << t.screen_text();
    EXPECT_NE(shown.find("are needed"), std::string::npos) << t.screen_text();
}

TEST(explorer_hand_over, explorer_alone_shows_its_splash_and_ends_with_status_one_on_esc) {
    fixture f;
    pty_options o = f.options();
    o.args = {};
    pty_terminal t(INSTALLED_EXPLORER, o);
    ASSERT_TRUE(t.wait_for_row(1, "KAVRIL EXPLORER 1.1")) << t.screen_text();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_for_row(1, "A  C:\\F01.EXE")) << t.screen_text();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    e2e::expect_terminal_as_found(t);
}

}  // namespace
