// Every key that xterm, tmux and their relatives send reaches the program
// as the right BIOS code: one table, run on a pseudo-terminal for each
// terminal type the program may be told it runs on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/pty_terminal.h"

namespace {

using e2e::key_input;
using e2e::raw_bytes;
using e2e::vterm_char;
using e2e::vterm_function;
using e2e::vterm_key;

constexpr VTermModifier none = VTERM_MOD_NONE;
// Short names for libvterm's modifier flags, so that a table row reads like the key it sends. A
// row passes at most one of them; a row without a modifier leaves the argument out.
constexpr VTermModifier shift = VTERM_MOD_SHIFT;
constexpr VTermModifier ctrl = VTERM_MOD_CTRL;
constexpr VTermModifier alt = VTERM_MOD_ALT;

// One row of the table: the input to send and the codes keyecho must then print, in that order.
// The name only labels failures, so it may say which terminal sends the bytes or why the row
// exists.
struct key_case {
    const char* name;
    key_input input;
    // The scan code is in the high byte and the character in the low byte: 0x1E61 is scan code
    // 0x1E with 'a' (0x61). Keys without a character have 0 in the low byte, as Up with 0x4800.
    // One input can give two codes, as two Esc bytes sent at once do.
    std::vector<unsigned> codes;  // empty: the input is swallowed
};

// The table is built on the first call and shared by the runs for all terminal types. Rows carry
// no numbers, so one can be added anywhere. Ctrl+X and Ctrl+R cannot be rows: keyecho prints their
// codes but then ends on the first and suspends and resumes the terminal on the second. A row that
// expects no codes must be a complete sequence, because the sentinel key follows it without a wait
// and would otherwise be read as part of it.
const std::vector<key_case>& key_cases() {
    static const std::vector<key_case> cases = {
        // Characters: lower and upper case apart, PC scan codes.
        {"a", vterm_char('a'), {0x1E61}},
        {"A", vterm_char('A', shift), {0x1E41}},
        {"z", vterm_char('z'), {0x2C7A}},
        {"1", vterm_char('1'), {0x0231}},
        {"9", vterm_char('9'), {0x0A39}},
        {"0", vterm_char('0'), {0x0B30}},
        {"space", vterm_char(' '), {0x3920}},
        {"minus", vterm_char('-'), {0x0C2D}},
        {"full stop", vterm_char('.'), {0x342E}},
        {"caret", vterm_char('^'), {0x075E}},
        {"backslash", vterm_char('\\'), {0x2B5C}},
        {"tilde", vterm_char('~'), {0x297E}},
        // Non-ASCII characters: their code page 437 byte, or nothing.
        {"e acute", vterm_char(U'é'), {0x0082}},
        {"pi", vterm_char(U'π'), {0x00E3}},
        {"box line", vterm_char(U'─'), {0x00C4}},
        {"euro (not in CP437)", vterm_char(U'€'), {}},
        {"e acute as bytes", raw_bytes("\xC3\xA9"), {0x0082}},
        {"invalid UTF-8", raw_bytes("\xFF\x80"), {}},
        // Control keys.
        {"Enter", vterm_key(VTERM_KEY_ENTER), {0x1C0D}},
        {"Ctrl+Enter", vterm_key(VTERM_KEY_ENTER, ctrl), {0x1C0A}},
        {"Ctrl+J", raw_bytes("\n"), {0x1C0A}},
        {"Tab", vterm_key(VTERM_KEY_TAB), {0x0F09}},
        {"Shift+Tab", vterm_key(VTERM_KEY_TAB, shift), {0x0F00}},
        {"Backspace", vterm_key(VTERM_KEY_BACKSPACE), {0x0E08}},
        {"Backspace as ^H", raw_bytes("\x08"), {0x0E08}},
        {"Ctrl+Backspace", vterm_key(VTERM_KEY_BACKSPACE, ctrl), {0x0E7F}},
        {"Esc", vterm_key(VTERM_KEY_ESCAPE), {0x011B}},
        {"Esc twice at once (tmux M-Escape)", raw_bytes("\x1B\x1B"), {0x011B, 0x011B}},
        {"Ctrl+A", vterm_char('a', ctrl), {0x1E01}},
        {"Ctrl+Z", vterm_char('z', ctrl), {0x2C1A}},
        {"Ctrl+S (no flow control)", vterm_char('s', ctrl), {0x1F13}},
        {"Ctrl+Q (no flow control)", vterm_char('q', ctrl), {0x1011}},
        {"Ctrl+Backslash (no quit)", vterm_char('\\', ctrl), {0x2B1C}},
        {"Ctrl+M (CSI u)", vterm_char('m', ctrl), {0x320D}},
        {"Ctrl+Space", vterm_char(' ', ctrl), {0x0300}},
        {"Ctrl+1 (CSI u)", vterm_char('1', ctrl), {0x0231}},
        {"Ctrl+A (modifyOtherKeys)", raw_bytes("\x1B[27;5;97~"), {0x1E01}},
        // Cursor and editing keys, application and normal cursor modes.
        {"Up", vterm_key(VTERM_KEY_UP), {0x4800}},
        {"Down", vterm_key(VTERM_KEY_DOWN), {0x5000}},
        {"Left", vterm_key(VTERM_KEY_LEFT), {0x4B00}},
        {"Right", vterm_key(VTERM_KEY_RIGHT), {0x4D00}},
        {"Up (normal mode)", raw_bytes("\x1B[A"), {0x4800}},
        {"Shift+Up", vterm_key(VTERM_KEY_UP, shift), {0x4800}},
        {"Ctrl+Up", vterm_key(VTERM_KEY_UP, ctrl), {0x8D00}},
        {"Ctrl+Left", vterm_key(VTERM_KEY_LEFT, ctrl), {0x7300}},
        {"Ctrl+Right", vterm_key(VTERM_KEY_RIGHT, ctrl), {0x7400}},
        {"Alt+Up", vterm_key(VTERM_KEY_UP, alt), {0x9800}},
        {"Home", vterm_key(VTERM_KEY_HOME), {0x4700}},
        {"End", vterm_key(VTERM_KEY_END), {0x4F00}},
        {"Home (tmux)", raw_bytes("\x1B[1~"), {0x4700}},
        {"End (tmux)", raw_bytes("\x1B[4~"), {0x4F00}},
        {"Home (CSI H)", raw_bytes("\x1B[H"), {0x4700}},
        {"Home (rxvt)", raw_bytes("\x1B[7~"), {0x4700}},
        {"End (rxvt)", raw_bytes("\x1B[8~"), {0x4F00}},
        {"Ctrl+Home", vterm_key(VTERM_KEY_HOME, ctrl), {0x7700}},
        {"PgUp", vterm_key(VTERM_KEY_PAGEUP), {0x4900}},
        {"PgDn", vterm_key(VTERM_KEY_PAGEDOWN), {0x5100}},
        {"Ctrl+PgUp", vterm_key(VTERM_KEY_PAGEUP, ctrl), {0x8400}},
        {"Alt+PgDn", vterm_key(VTERM_KEY_PAGEDOWN, alt), {0xA100}},
        {"Ins", vterm_key(VTERM_KEY_INS), {0x5200}},
        {"Del", vterm_key(VTERM_KEY_DEL), {0x5300}},
        {"Ctrl+Del", vterm_key(VTERM_KEY_DEL, ctrl), {0x9300}},
        {"Ctrl+PgUp (rxvt)", raw_bytes("\x1B[5^"), {0x8400}},
        {"Shift+Ins (rxvt)", raw_bytes("\x1B[2$"), {0x5200}},
        {"Ctrl+Up (rxvt)", raw_bytes("\x1BOa"), {0x8D00}},
        {"Shift+Up (rxvt)", raw_bytes("\x1B[a"), {0x4800}},
        // Function keys; F11 and F12 stand for the calculator's alpha and shift.
        {"F1", vterm_function(1), {0x3B00}},
        {"F2", vterm_function(2), {0x3C00}},
        {"F3", vterm_function(3), {0x3D00}},
        {"F4", vterm_function(4), {0x3E00}},
        {"F5", vterm_function(5), {0x3F00}},
        {"F6", vterm_function(6), {0x4000}},
        {"F7", vterm_function(7), {0x4100}},
        {"F8", vterm_function(8), {0x4200}},
        {"F9", vterm_function(9), {0x4300}},
        {"F10", vterm_function(10), {0x4400}},
        {"F11 (alpha)", vterm_function(11), {0x3800}},
        {"F12 (shift)", vterm_function(12), {0x2A00}},
        {"Shift+F1", vterm_function(1, shift), {0x5400}},
        {"Shift+F10", vterm_function(10, shift), {0x5D00}},
        {"Ctrl+F1", vterm_function(1, ctrl), {0x5E00}},
        {"Ctrl+F5", vterm_function(5, ctrl), {0x6200}},
        {"Alt+F1", vterm_function(1, alt), {0x6800}},
        {"Alt+F10", vterm_function(10, alt), {0x7100}},
        {"Shift+F11", vterm_function(11, shift), {0x8700}},
        {"Ctrl+F12", vterm_function(12, ctrl), {0x8A00}},
        {"F1 (rxvt)", raw_bytes("\x1B[11~"), {0x3B00}},
        {"F1 (Linux console)", raw_bytes("\x1B[[A"), {0x3B00}},
        {"F5 (Linux console)", raw_bytes("\x1B[[E"), {0x3F00}},
        {"Shift+F1 (old xterm)", raw_bytes("\x1BO2P"), {0x5400}},
        // The keypad in application mode, with the codes of Num Lock on.
        {"keypad 0", vterm_key(VTERM_KEY_KP_0), {0x5230}},
        {"keypad 1", vterm_key(VTERM_KEY_KP_1), {0x4F31}},
        {"keypad 2", vterm_key(VTERM_KEY_KP_2), {0x5032}},
        {"keypad 3", vterm_key(VTERM_KEY_KP_3), {0x5133}},
        {"keypad 4", vterm_key(VTERM_KEY_KP_4), {0x4B34}},
        {"keypad 5", vterm_key(VTERM_KEY_KP_5), {0x4C35}},
        {"keypad 6", vterm_key(VTERM_KEY_KP_6), {0x4D36}},
        {"keypad 7", vterm_key(VTERM_KEY_KP_7), {0x4737}},
        {"keypad 8", vterm_key(VTERM_KEY_KP_8), {0x4838}},
        {"keypad 9", vterm_key(VTERM_KEY_KP_9), {0x4939}},
        {"keypad *", vterm_key(VTERM_KEY_KP_MULT), {0x372A}},
        {"keypad +", vterm_key(VTERM_KEY_KP_PLUS), {0x4E2B}},
        {"keypad -", vterm_key(VTERM_KEY_KP_MINUS), {0x4A2D}},
        {"keypad .", vterm_key(VTERM_KEY_KP_PERIOD), {0x532E}},
        {"keypad ,", vterm_key(VTERM_KEY_KP_COMMA), {0x532C}},
        {"keypad /", vterm_key(VTERM_KEY_KP_DIVIDE), {0x352F}},
        {"keypad Enter", vterm_key(VTERM_KEY_KP_ENTER), {0x1C0D}},
        {"Ctrl+keypad Enter (xterm)", raw_bytes("\x1BO5M"), {0x1C0A}},
        {"keypad =", vterm_key(VTERM_KEY_KP_EQUAL), {0x0D3D}},
        // Alt (ESC first): the calculator's keys, else the BIOS Alt codes.
        {"Alt+A (alpha)", vterm_char('a', alt), {0x3800}},
        {"Alt+S (shift)", vterm_char('s', alt), {0x2A00}},
        {"Alt+C ([CTRL])", vterm_char('c', alt), {0x1D00}},
        {"Alt+O ([OPTN])", vterm_char('o', alt), {0x3A00}},
        {"Alt+Shift+O ([OPTN], ESC O alone)", vterm_char('O', alt), {0x3A00}},
        {"Alt+V ([VARS])", vterm_char('v', alt), {0x4600}},
        {"Alt+Q (cancel)", vterm_char('q', alt), {0x0100}},
        {"Alt+Enter (enter)", vterm_key(VTERM_KEY_ENTER, alt), {0x1C00}},
        {"Alt+- (minus)", vterm_char('-', alt), {0x0C00}},
        {"Alt+6 (^)", vterm_char('6', alt), {0x0E5E}},
        {"Alt+^ (^)", vterm_char('^', alt), {0x0E5E}},
        {"Alt+N (Num Lock)", vterm_char('n', alt), {0x4500}},
        {"Alt+X", vterm_char('x', alt), {0x2D00}},
        {"Alt+1", vterm_char('1', alt), {0x7800}},
        {"Alt+0", vterm_char('0', alt), {0x8100}},
        {"Alt+[ (ESC [ alone)", vterm_char('[', alt), {0x1A00}},
        {"Alt+Backspace", vterm_key(VTERM_KEY_BACKSPACE, alt), {0x0E00}},
        {"Alt+A (CSI u)", raw_bytes("\x1B[97;3u"), {0x3800}},
        {"Esc then a control key", raw_bytes("\x1B\x01"), {0x011B, 0x1E01}},
        // Sequences that are no key: swallowed whole.
        {"unknown CSI ~", raw_bytes("\x1B[99~"), {}},
        {"unknown CSI final", raw_bytes("\x1B[1;5X"), {}},
        {"unknown SS3", raw_bytes("\x1BOz"), {}},
        {"SGR mouse report", raw_bytes("\x1B[<0;10;5M"), {}},
        {"X10 mouse report", raw_bytes("\x1B[M !!"), {}},
        {"device attributes reply", raw_bytes("\x1B[?1;2c"), {}},
        {"focus in", raw_bytes("\x1B[I"), {}},
        {"paste start", raw_bytes("\x1B[200~"), {}},
        {"cursor position report", raw_bytes("\x1B[12;5R"), {}},
    };
    return cases;
}

// Uses the same "%04X" as keyecho, so codes can be compared as text: 0x0082 becomes "0082", with
// its leading zeros. The buffer has room for the four digits and the terminator.
std::string hex(unsigned code) {
    char s[8];
    std::snprintf(s, sizeof s, "%04X", code);
    return s;
}

// The code that keyecho shows on its line "[n]=XXXX", or "" when none came.
std::string code_shown(e2e::pty_terminal& t, unsigned n, int timeout_ms = 3000) {
    // Both brackets are needed for an exact match: "[1]=" is not found inside "[11]=", while "1]="
    // or "[1" would be.
    const std::string label = "[" + std::to_string(n) + "]=";
    std::string code;
    // The result of the wait is not used. The code is assigned only once the label has been found,
    // so after a timeout it is still empty, and an empty string never equals what hex() returns.
    t.wait_for(
        [&] {
            const std::string screen = t.screen_text();
            const std::size_t at = screen.find(label);
            // The four digits must fit into the text as well as the label. For "[12]=", five
            // characters long, the text has to reach at least nine characters past the start of
            // the label; otherwise substr would return a shorter piece.
            if (at == std::string::npos || at + label.size() + 4 > screen.size()) return false;
            code = screen.substr(at + label.size(), 4);
            return true;
        },
        timeout_ms);
    return code;
}

// The parameter is the terminal type. The fixture holds no state, since each run starts a terminal
// and a keyecho of its own.
class KeyTable : public ::testing::TestWithParam<const char*> {};

// Sends the whole table through one keyecho session, so the rows share its line counter and
// whatever its decoder still holds. The sentinel after each row keeps a fault in one row from
// being blamed on the next.
TEST_P(KeyTable, EveryKeyGivesItsBiosCode) {
    e2e::pty_options options;
    // Only the terminal type differs between the runs. The inputs and the expected codes stay the
    // same.
    options.term = GetParam();
    e2e::pty_terminal t(KEYECHO, options);
    ASSERT_TRUE(t.wait_for_text("80x25 at 1,2")) << t.screen_text();
    // The keypad rows depend on this mode. Without it libvterm sends keypad 0 as a plain '0',
    // which would give 0x0B30 instead of 0x5230.
    ASSERT_TRUE(t.application_keypad()) << "keypad not switched to application mode";

    // After each key a sentinel key (`) shows that nothing more and nothing
    // less than the expected codes came.
    const std::string sentinel = hex(0x2960);
    // Runs in step with keyecho's own counter, which also starts at 1, and moves on by one for
    // each expected code and each sentinel. The row "a" takes [1] and its sentinel [2], so "A" is
    // looked for at [3]; a swallowed input uses up only the sentinel's number.
    unsigned n = 1;
    for (const key_case& c : key_cases()) {
        SCOPED_TRACE(c.name);
        e2e::send(t, c.input);
        // Each code is waited for before the sentinel goes out. This matters for a lone Esc: a
        // backtick sent right behind it could be taken for Alt with that key, but once 0x011B is
        // on the screen the escape delay is over.
        for (unsigned code : c.codes) EXPECT_EQ(code_shown(t, n++), hex(code));
        t.unichar('`');
        // An extra code appears under the number where the sentinel is expected. With a code
        // missing, the sentinel itself has taken the earlier number, and this wait runs out with
        // an empty string. A wrong code in the right number of lines still passes here, so the
        // remaining rows are run.
        const std::string after = code_shown(t, n++);
        EXPECT_EQ(after, sentinel) << "extra or missing code";
        if (after != sentinel) break;  // the count is off: later lines would only repeat the fault
    }
    // Ctrl+X gives 0x2D18, on which keyecho leaves its loop and returns 0. This is also reached
    // after the loop has stopped early, so the program is asked to end in that case too.
    t.unichar('x', VTERM_MOD_CTRL);
    EXPECT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Each name makes a separate test that runs the full table, so a failure shows which terminal type
// it belongs to.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::Values("xterm-256color", "tmux-256color", "screen", "vt100", "vt220", "linux"),
                         [](const auto& info) {
                             // GoogleTest does not accept a hyphen in a parameter name, so
                             // "xterm-256color" becomes "xterm_256color". The parameter is a
                             // pointer to constant text, hence the copy that is edited. Names must
                             // stay distinct after the replacement.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
