// The host console on a pseudo-terminal: what it draws, when it refuses to
// start, scripted input and plain output, and the terminal given back on
// every way out.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/terminal_checks.h"

namespace {

using e2e::pty_options;
using e2e::pty_terminal;
using e2e::expect_terminal_as_found;

using e2e::sized;


TEST(Screen, DrawsCodePage437AndTheCalculatorsArrowsAsUnicode) {
    struct layout {
        int columns, rows;
        const char* env;
        const char* banner;  // the same bytes: box corners and line, then 0xF6 0x9E 0xF6 0x9F
        const char* size;
    };
    const layout layouts[] = {
        {21, 8, nullptr, "┌─┐ keys ↑↓", "21x8 at 1,2"},
        {80, 25, nullptr, "┌─┐ keys ÷₧÷ƒ", "80x25 at 1,2"},
        {80, 25, "KAVRIL_SCREEN=21x8", "┌─┐ keys ↑↓", "21x8 at 1,2"},
        // Narrower than the PC's 80 columns: the calculator's layout, in the corner.
        {22, 8, nullptr, "┌─┐ keys ↑↓", "21x8 at 1,2"},
        {40, 8, nullptr, "┌─┐ keys ↑↓", "21x8 at 1,2"},
        {79, 30, nullptr, "┌─┐ keys ↑↓", "21x30 at 1,2"},
        // A size asked for is taken as a terminal of that size.
        {100, 40, "KAVRIL_SCREEN=40x10", "┌─┐ keys ↑↓", "21x10 at 1,2"},
        {100, 40, "KAVRIL_SCREEN=80x10", "┌─┐ keys ÷₧÷ƒ", "80x10 at 1,2"},
        // Without a UTF-8 locale: the terminal's line drawing, ASCII for the rest.
        {21, 8, "LC_ALL=C", "┌─┐ keys ^v", "21x8 at 1,2"},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.columns) + "x" + std::to_string(l.rows) + " " + (l.env ? l.env : ""));
        pty_options o = sized(l.columns, l.rows);
        if (l.env != nullptr) o.env.push_back(l.env);
        pty_terminal t(KEYECHO, o);
        EXPECT_TRUE(t.wait_for_row(2, l.size)) << t.screen_text();
        EXPECT_EQ(t.row(1), l.banner);
        EXPECT_FALSE(t.cursor_visible());
    }
}

TEST(Screen, TextWrapsAtTheWindowsEdgeAndArgumentZeroIsTheDosPath) {
    pty_options o = sized(80, 25);
    o.env.push_back("KAVRIL_SCREEN=21x8");
    o.args = {"path"};
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for_row(2, "21x8 at 1,2")) << t.screen_text();
    // C: is the host's root, so the program's DOS path is its host path in DOS form.
    std::string shown;
    t.wait_for([&] {
        shown.clear();
        for (int r = 3; r <= 8; ++r) shown += t.row(r);
        for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return shown.size() >= 8 && shown.substr(shown.size() - 8) == "\\KEYECHO";
    });
    for (int r = 3; r <= 8; ++r) EXPECT_LE(t.row(r).size(), 21u);
    EXPECT_EQ(shown.rfind("C:\\", 0), 0u) << shown;
    EXPECT_GE(shown.size(), 21u + 1u) << "the path should be long enough to wrap";
    EXPECT_TRUE(shown.size() >= 8 && shown.substr(shown.size() - 8) == "\\KEYECHO") << shown;
}

TEST(Screen, CursorStaysAtTheModelsCursorWhenNotSwitchedOff) {
    pty_options o = sized(21, 8);
    o.args = {"cursor"};
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for_row(2, "21x8 at 1,2"));
    EXPECT_TRUE(t.wait_for([&] { return t.cursor_row() == 3 && t.cursor_column() == 1; }));
    EXPECT_TRUE(t.cursor_visible());
    t.unichar('a');
    ASSERT_TRUE(t.wait_for_row(3, "[1]=1E61"));
    EXPECT_TRUE(t.wait_for([&] { return t.cursor_row() == 4 && t.cursor_column() == 1; }));
}

TEST(Screen, RepaintsAfterTheTerminalIsResized) {
    pty_terminal t(KEYECHO, sized(21, 8));
    ASSERT_TRUE(t.wait_for_row(2, "21x8 at 1,2"));
    // Shrinking cuts the rows off on the terminal's side; only a repaint
    // brings them back when it grows again.
    t.resize(8, 4);
    t.resize(40, 12);
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) == "┌─┐ keys ↑↓" && t.row(2) == "21x8 at 1,2"; }))
        << t.screen_text();
    t.unichar('a');
    EXPECT_TRUE(t.wait_for_row(3, "[1]=1E61"));
}

TEST(Start, RefusesTooSmallATerminalAndLeavesItUntouched) {
    struct refusal {
        int columns, rows;
        const char* env;
        const char* message;
    };
    const refusal refusals[] = {
        {20, 8, nullptr, "at least 21x8"},
        {21, 7, nullptr, "at least 21x8"},
        {80, 25, "KAVRIL_SCREEN=20x8", "KAVRIL_SCREEN=20x8"},
        {80, 25, "KAVRIL_SCREEN=wide", "KAVRIL_SCREEN=wide"},
        {30, 10, "KAVRIL_SCREEN=80x25", "does not fit"},
        {80, 25, "TERM=no-such-terminal", "cannot use this terminal (TERM=no-such-terminal)"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(std::to_string(r.columns) + "x" + std::to_string(r.rows));
        pty_options o = sized(r.columns, r.rows);
        if (r.env != nullptr) o.env.push_back(r.env);
        pty_terminal t(KEYECHO, o);
        ASSERT_TRUE(t.wait_exit());
        EXPECT_EQ(t.exit_status(), 1);
        EXPECT_NE(t.raw_terminal_output().find(r.message), std::string::npos) << t.raw_terminal_output();
        EXPECT_EQ(t.raw_terminal_output().find('\x1B'), std::string::npos) << "escape sequences were sent";
        expect_terminal_as_found(t);
    }
}

TEST(Keys, EscAloneArrivesWithin100ms) {
    pty_terminal t(KEYECHO);
    ASSERT_TRUE(t.wait_for_row(2, "80x25 at 1,2"));
    const auto start = std::chrono::steady_clock::now();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for_text("[1]=011B", 1000));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 100);
}

TEST(Keys, KeyWaitingNoticesKeysDuringALongComputation) {
    pty_options o;
    o.args = {"busy"};
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for_row(2, "80x25 at 1,2"));
    t.unichar('a');
    EXPECT_TRUE(t.wait_for_text("[1]=1E61"));
    t.key(VTERM_KEY_ESCAPE);  // a lone Esc needs the delay to run out while nothing is read
    EXPECT_TRUE(t.wait_for_text("[2]=011B"));
    t.key(VTERM_KEY_UP);
    EXPECT_TRUE(t.wait_for_text("[3]=4800"));
    t.type("xy");
    EXPECT_TRUE(t.wait_for_text("[4]=2D78"));
    EXPECT_TRUE(t.wait_for_text("[5]=1579"));
}

// Every byte is timed from its arrival, whether the program waits for a key,
// checks for keys during long work, waits with a timeout, sleeps, or works
// for a while after a key: Esc and a sequence in one write stay Esc and that
// key, and keys some tens of milliseconds apart stay apart (Esc then x is
// not Alt+X), even when they came while an earlier key waited to be read.
TEST(Keys, EscBeforeAKeyIsTimedFromItsArrivalInEveryKindOfWait) {
    struct writes {
        const char* what;
        std::vector<std::string> bytes;
        int gap_ms;  // between each two
        std::vector<std::string> shown;
        bool needs_watching;  // a gap falls where "slow" does not look at the input
    };
    const writes cases[] = {
        {"a, Esc, Down in one write", {"a\x1B\x1BOB"}, 0, {"[1]=1E61", "[2]=011B", "[3]=5000"}, false},
        {"a, Esc, Alt+X in one write", {"a\x1B\x1Bx"}, 0, {"[1]=1E61", "[2]=011B", "[3]=2D00"}, false},
        // "slow" reads the second Esc 200 ms after the first write, x comes
        // while it works after the first Esc.
        {"a, Esc, Esc, and x 300 ms later", {"a\x1B\x1B", "x"}, 300, {"[1]=1E61", "[2]=011B", "[3]=011B", "[4]=2D78"}, false},
        {"a and Esc, x 60 ms later", {"a\x1B", "x"}, 60, {"[1]=1E61", "[2]=011B", "[3]=2D78"}, true},
        {"a, Up, Esc, x 60 ms apart", {"a", "\x1BOA", "\x1B", "x"}, 60, {"[1]=1E61", "[2]=4800", "[3]=011B", "[4]=2D78"}, true},
    };
    for (const char* mode : {"", "busy", "sleep", "ticking", "slow"}) {
        for (const auto& c : cases) {
            if (c.needs_watching && std::string(mode) == "slow") continue;
            SCOPED_TRACE(std::string(mode) + ": " + c.what);
            pty_options o;
            if (*mode != 0) o.args = {mode};
            pty_terminal t(KEYECHO, o);
            ASSERT_TRUE(t.wait_for_row(2, "80x25 at 1,2"));
            for (std::size_t i = 0; i < c.bytes.size(); ++i) {
                if (i > 0) t.wait_for([] { return false; }, c.gap_ms);
                t.send(c.bytes[i]);
            }
            t.send("\x18");  // Ctrl+X ends keyecho
            ASSERT_TRUE(t.wait_exit()) << t.screen_text();
            for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(t.row(3 + static_cast<int>(i)), c.shown[i]) << t.screen_text();
        }
    }
}

// A change of size repaints at once, also while the program computes and
// waits for no key: rows that a smaller terminal cut off come back.
TEST(Screen, RepaintsAtOnceAfterAResizeDuringALongComputation) {
    pty_options o;
    o.args = {"work"};
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for_text("work 2", 2000)) << t.screen_text();
    t.resize(8, 4);
    t.resize(80, 25);
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) == "┌─┐ keys ÷₧÷ƒ" && t.row(2) == "80x25 at 1,2"; }, 300))
        << t.screen_text();
}

TEST(Keys, CtrlCIsAKeyWhileACommandAsksForIt) {
    pty_options o;
    o.args = {"interrupt-key", "busy"};
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for_row(2, "80x25 at 1,2"));
    t.unichar('c', VTERM_MOD_CTRL);
    EXPECT_TRUE(t.wait_for_text("[1]=2E03")) << t.screen_text();
    t.unichar('c', VTERM_MOD_CTRL);
    EXPECT_TRUE(t.wait_for_text("[2]=2E03")) << t.screen_text();
    EXPECT_TRUE(t.running());
}

TEST(Keys, HandingTheTerminalOverAndBackKeepsScreenAndModes) {
    pty_terminal t(KEYECHO, sized(21, 8));
    ASSERT_TRUE(t.wait_for_row(2, "21x8 at 1,2"));
    t.unichar('r', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_for_row(4, "back")) << t.screen_text();
    EXPECT_EQ(t.row(1), "┌─┐ keys ↑↓");
    EXPECT_EQ(t.row(3), "[1]=1312");
    EXPECT_FALSE(t.cursor_visible());
    EXPECT_TRUE(t.wait_for([&] { return t.application_keypad(); }));
    t.key(VTERM_KEY_KP_7);
    EXPECT_TRUE(t.wait_for_row(5, "[2]=4737")) << t.screen_text();
}

TEST(Streams, KeysFromAPipeEndTheProgramWithStatus1AtEndOfInput) {
    pty_options o = sized(21, 8);
    o.stdin_from_pipe = true;
    o.stdin_bytes = "a\x1B[A\x1B[99~\r\x1B";  // the Esc at the very end is still a key
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    EXPECT_EQ(t.row(3), "[1]=1E61") << t.screen_text();
    EXPECT_EQ(t.row(4), "[2]=4800");
    EXPECT_EQ(t.row(5), "[3]=1C0D");
    EXPECT_EQ(t.row(6), "[4]=011B");
    expect_terminal_as_found(t);
}

TEST(Streams, OutputToAPipeIsAPlainByteStream) {
    pty_options o = sized(21, 8);
    o.stdout_to_pipe = true;
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_for([&] { return t.output().find("at 1,2") != std::string::npos; }));
    t.unichar('a');
    t.unichar('x', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.output(), "\xDA\xC4\xBF keys \xF6\x9E\xF6\x9F\r\n80x25 at 1,2\r\n[1]=1E61\r\n[2]=2D18\r\n");
    EXPECT_EQ(t.raw_terminal_output(), "") << "nothing may be drawn on the terminal";
    expect_terminal_as_found(t);
}

TEST(Streams, BothPipesStillDecodeKeys) {
    pty_options o;
    o.stdin_from_pipe = true;
    o.stdin_bytes = "\x1BOw";
    o.stdout_to_pipe = true;
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    EXPECT_NE(t.output().find("[1]=4737\r\n"), std::string::npos) << t.output();
}

TEST(Streams, AClosedInputIsTheEndOfInput) {
    pty_options o = sized(21, 8);
    o.stdin_closed = true;
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 1);
    expect_terminal_as_found(t);
}

// A terminal that cannot place the cursor gets the plain stream, keys still
// decoded from it, and the same glyphs as a full screen; a pipe gets the
// code page 437 bytes as they are.
TEST(Streams, ADumbTerminalGetsThePlainStreamAsGlyphs) {
    struct layout {
        const char* env;
        const char* banner;
        const char* size;
    };
    const layout layouts[] = {
        {nullptr, "┌─┐ keys ÷₧÷ƒ", "80x25 at 1,2"},
        {"KAVRIL_SCREEN=21x8", "┌─┐ keys ↑↓", "21x8 at 1,2"},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.env != nullptr ? l.env : "80x25");
        pty_options o = sized(80, 25);
        o.term = "dumb";
        if (l.env != nullptr) o.env.push_back(l.env);
        pty_terminal t(KEYECHO, o);
        ASSERT_TRUE(t.wait_for([&] { return t.raw_terminal_output().find(l.size) != std::string::npos; }));
        t.unichar('a');
        t.unichar('x', VTERM_MOD_CTRL);
        ASSERT_TRUE(t.wait_exit());
        EXPECT_EQ(t.exit_status(), 0);
        EXPECT_EQ(t.raw_terminal_output(), std::string(l.banner) + "\r\r\n" + l.size + "\r\r\n[1]=1E61\r\r\n[2]=2D18\r\r\n")
            << "the terminal's own line ends only";
        expect_terminal_as_found(t);
    }
}

TEST(Streams, APipeGetsTheCodePage437Bytes) {
    pty_options o = sized(80, 25);
    o.stdout_to_pipe = true;
    o.stdin_from_pipe = true;
    o.stdin_bytes = "\x18";  // Ctrl+X
    pty_terminal t(KEYECHO, o);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.output().rfind("\xDA\xC4\xBF keys \xF6\x9E\xF6\x9F\r\n80x25 at 1,2\r\n", 0), 0u) << t.output();
}

// Every way out gives the terminal back as it was found: the program's own
// end, Ctrl-C, and every signal whose default action ends a program.
TEST(Exit, TerminalIsRestoredOnEveryWayOut) {
    struct ending {
        const char* name;
        int signal;  // 0: a key ends it
        int status;  // exit status, or -signal
    };
    const ending endings[] = {
        {"program returns", 0, 0},       {"Ctrl-C", 0, 130},
        {"SIGTERM", SIGTERM, -SIGTERM},  {"SIGHUP", SIGHUP, -SIGHUP},
        {"SIGINT", SIGINT, 130},         {"SIGQUIT", SIGQUIT, -SIGQUIT},
        {"SIGPIPE", SIGPIPE, -SIGPIPE},  {"SIGSEGV", SIGSEGV, -SIGSEGV},
        {"SIGBUS", SIGBUS, -SIGBUS},     {"SIGFPE", SIGFPE, -SIGFPE},
        {"SIGILL", SIGILL, -SIGILL},     {"SIGABRT", SIGABRT, -SIGABRT},
        {"SIGXCPU", SIGXCPU, -SIGXCPU},  {"SIGXFSZ from another process", SIGXFSZ, -SIGXFSZ},
        {"SIGALRM", SIGALRM, -SIGALRM},  {"SIGUSR1", SIGUSR1, -SIGUSR1},
        {"SIGUSR2", SIGUSR2, -SIGUSR2},  {"SIGVTALRM", SIGVTALRM, -SIGVTALRM},
        {"SIGPROF", SIGPROF, -SIGPROF},  {"SIGSYS", SIGSYS, -SIGSYS},
        {"SIGTRAP", SIGTRAP, -SIGTRAP},  {"SIGPWR", SIGPWR, -SIGPWR},
        {"SIGSTKFLT", SIGSTKFLT, -SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN, -SIGRTMIN},
        {"SIGRTMAX", SIGRTMAX, -SIGRTMAX},
    };
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        pty_terminal t(KEYECHO, sized(30, 10));
        ASSERT_TRUE(t.wait_for_row(2, "21x10 at 1,2"));
        ASSERT_TRUE(t.alternate_screen());
        ASSERT_TRUE(t.application_keypad());
        ASSERT_TRUE(e2e::meta_sends_escape_after(t.raw_terminal_output(), false));  // Alt+key as Esc, key
        if (e.signal != 0)
            t.signal_program(e.signal);
        else
            t.unichar(e.status == 0 ? 'x' : 'c', VTERM_MOD_CTRL);
        ASSERT_TRUE(t.wait_exit());
        if (e.status >= 0)
            EXPECT_EQ(t.exit_status(), e.status);
        else
            EXPECT_EQ(t.term_signal(), -e.status);
        expect_terminal_as_found(t);
    }
}

// Keys that raise signals once the normal modes are back (Ctrl-Z, Ctrl-\),
// pressed again and again while the program ends: the end is one step.
// (The terminal keeps its output on these keys, which it would otherwise
// throw away unread, the program's last bytes with it.)
TEST(Exit, StopAndQuitKeysDuringTheWayOutChangeNothing) {
    for (const char* key : {"\x1A", "\x1C"}) {
        for (int run = 0; run < 15; ++run) {
            SCOPED_TRACE(std::string(key[0] == 0x1A ? "Ctrl-Z" : "Ctrl-\\") + " run " + std::to_string(run));
            pty_options o = sized(30, 10);
            o.keep_output_on_signal_keys = true;
            pty_terminal t(KEYECHO, o);
            ASSERT_TRUE(t.wait_for_row(2, "21x10 at 1,2"));
            t.unichar('x', VTERM_MOD_CTRL);
            for (int i = 0; i < 400 && t.running(); ++i) {
                t.send(key);
                ::usleep(100);
                if (i % 20 == 0) t.wait_for([] { return false; }, 1);
            }
            ASSERT_TRUE(t.wait_exit());
            EXPECT_EQ(t.exit_status(), 0);
            expect_terminal_as_found(t);
        }
    }
}

// A stop gives the terminal back, and running again takes it again: its
// modes, its own screen drawn again, the hidden cursor and the keypad mode.
TEST(Exit, AStopGivesTheTerminalBackAndRunningAgainTakesItAgain) {
    pty_terminal t(KEYECHO, sized(30, 10));
    ASSERT_TRUE(t.wait_for_row(2, "21x10 at 1,2"));
    const auto taken = [&] {
        return t.alternate_screen() && t.application_keypad() && !t.cursor_visible() &&
               t.row(1) == "┌─┐ keys ↑↓" && t.row(2) == "21x10 at 1,2" &&
               e2e::meta_sends_escape_after(t.raw_terminal_output(), false);
    };

    // Ctrl-Z's signal. No shell controls the test's process group, so the
    // kernel refuses the stop itself and the program goes on at once.
    const std::size_t before = t.raw_terminal_output().size();
    t.signal_program(SIGTSTP);
    EXPECT_TRUE(t.wait_for([&] { return t.raw_terminal_output().find("\x1B[?1049l", before) != std::string::npos; }))
        << "the terminal was not given back";
    EXPECT_TRUE(t.wait_for(taken)) << t.screen_text();

    // A stop that no handler sees, while the shell sets the terminal back.
    t.signal_program(SIGSTOP);
    ASSERT_TRUE(t.wait_for([&] { return t.stopped(); }));
    t.set_modes(t.original_modes());
    t.feed_terminal("\x1B[?1049l\x1B[?25h\x1B[?1l\x1B>");
    ASSERT_FALSE(t.application_keypad());
    t.signal_program(SIGCONT);
    EXPECT_TRUE(t.wait_for(taken)) << t.screen_text();
    t.key(VTERM_KEY_KP_7);  // one key, no line end: the modes for single keys are back
    EXPECT_TRUE(t.wait_for_row(3, "[1]=4737")) << t.screen_text();
    t.unichar('x', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    expect_terminal_as_found(t);
}

TEST(Exit, TheLastScreenStaysVisibleAfterANormalEnd) {
    pty_terminal t(KEYECHO, sized(30, 10));
    ASSERT_TRUE(t.wait_for_row(2, "21x10 at 1,2"));
    t.unichar('x', VTERM_MOD_CTRL);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.row(1), "┌─┐ keys ↑↓");
    EXPECT_EQ(t.row(3), "[1]=2D18");
    EXPECT_EQ(t.cursor_row(), 4);
}

}  // namespace
