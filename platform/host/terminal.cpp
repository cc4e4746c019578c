// The real terminal behind the host console: ncurses draws the screen model,
// the terminal's modes are set for single key presses, and everything is put
// back on the way out.
#include "platform/host/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/common/glyphs.h"
#include "platform/host/hand_over.h"
#include "platform/host/terminal_control.h"
#include "platform/host/terminal_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace dos::host {
namespace {

constexpr int min_width = 21;
constexpr int min_height = 8;
constexpr int max_size = 255;  // the text-window information holds sizes in bytes

struct terminal {
    bool started = false;
    bool plain = true;       // standard output is not a terminal: plain byte stream
    bool suspended = false;  // handed over to another program
    bool input_tty = false;
    bool input_signals = false;
    bool err_on_screen = false;
    bool cursor_hidden = false;
    bool alternate_screen = false;  // the terminal shows the program on a screen of its own
    bool keypad_by_us = false;      // no keypad mode in terminfo: the VT100's own is sent
    SCREEN* screen = nullptr;
    FILE* out_file = nullptr;
    terminal_restore restore;
    termios input_raw{};
    screen_model model;
    // What the terminal shows, to send only what changed.
    std::vector<cell> shown;
    bool shown_valid = false;
    std::uint64_t shown_changes = 0;
    int shown_column = 0;
    int shown_row = 0;
    std::uint32_t shown_bells = 0;
    std::string name = "program";
};

terminal t;

void message(const char* text) {
    const std::string line = t.name + ": " + text + "\n";
    write_fully(STDERR_FILENO, line.data(), line.size());
}

// "WxH" from KAVRIL_SCREEN; false when malformed or out of range.
bool parse_size(const char* text, int& width, int& height) {
    char* end = nullptr;
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || errno != 0) return false;
    if (w < min_width || h < min_height || w > max_size || h > max_size) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The text window: KAVRIL_SCREEN, or the terminal's size (or 80 x 25 for a plain stream).
bool choose_window(int term_width, int term_height, int& width, int& height) {
    const char* wanted = std::getenv("KAVRIL_SCREEN");
    if (wanted != nullptr && *wanted != '\0') {
        if (!parse_size(wanted, width, height)) {
            message(("KAVRIL_SCREEN=" + std::string(wanted) + " is not a size from 21x8 to 255x255").c_str());
            return false;
        }
        if (!t.plain && (width > term_width || height > term_height)) {
            message(("KAVRIL_SCREEN=" + std::string(wanted) + " does not fit in this terminal (" +
                     std::to_string(term_width) + "x" + std::to_string(term_height) + ")")
                        .c_str());
            return false;
        }
        return true;
    }
    if (t.plain) {
        width = 80;
        height = 25;
        return true;
    }
    if (term_width < min_width || term_height < min_height) {
        message(("this terminal has " + std::to_string(term_width) + "x" + std::to_string(term_height) +
                 " characters; at least 21x8 are needed")
                    .c_str());
        return false;
    }
    width = std::min(term_width, max_size);
    height = std::min(term_height, max_size);
    return true;
}

bool terminal_size(int fd, int& width, int& height) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    width = ws.ws_col;
    height = ws.ws_row;
    return true;
}

// Single key presses, nothing echoed, no flow control (Ctrl-S and Ctrl-Q
// are keys). Ctrl-C stays a signal so that it can stop any computation;
// Ctrl-Z and Ctrl-\ are keys, since a DOS program cannot be suspended.
termios raw_modes(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VINTR] = 0x03;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    return raw;
}

bool signals_can_come_from(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    return S_ISCHR(st.st_mode) ? isatty(fd) != 0 : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Input modes and the SIGIO wiring, taken (again) from the saved originals.
void take_input() {
    if (t.input_tty) tcsetattr(STDIN_FILENO, TCSANOW, &t.input_raw);
    t.input_signals = false;
    if (t.restore.input_async) {
        if (fcntl(STDIN_FILENO, F_SETOWN, getpid()) == 0 &&
            fcntl(STDIN_FILENO, F_SETFL, t.restore.input_flags | O_ASYNC) == 0)
            t.input_signals = true;
    }
    dos::detail::key_hint.store(true, std::memory_order_relaxed);
}

constexpr const char* keypad_application = "\x1B=";
constexpr const char* keypad_normal = "\x1B>";

bool has_capability(const char* capability) {
    const char* s = tigetstr(capability);
    return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

void append_reset(const char* capability, std::string& out) {
    const char* s = tigetstr(capability);
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) out += s;
}

// The bytes a fatal signal writes: cancel any sequence half sent, cursor to
// the bottom line and shown, keypad back to normal, the normal screen back.
void prepare_reset_bytes() {
    std::string reset = "\x18";
    const char* cup = tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
        const char* moved = tiparm(cup, LINES - 1, 0);
        if (moved != nullptr) reset += moved;
    }
    append_reset("sgr0", reset);
    append_reset("cnorm", reset);
    append_reset("rmkx", reset);
    if (t.keypad_by_us) reset += keypad_normal;
    append_reset("rmcup", reset);
    reset += "\r";
    const std::size_t n = std::min(reset.size(), sizeof t.restore.reset);
    std::memcpy(t.restore.reset, reset.data(), n);
    t.restore.reset_length = n;
}

// The bytes that take the screen again after a stop: its own screen, the
// cursor as the program left it, the keypad mode.
void prepare_enter_bytes() {
    std::string enter;
    if (t.alternate_screen) append_reset("smcup", enter);
    if (t.cursor_hidden) append_reset("civis", enter);
    append_reset("smkx", enter);
    if (t.keypad_by_us) enter += keypad_application;
    const std::size_t n = std::min(enter.size(), sizeof t.restore.enter);
    std::memcpy(t.restore.enter, enter.data(), n);
    t.restore.enter_length = n;
}

// The keypad in application mode, so that its keys are told from the main
// ones: through terminfo's keypad mode, or for a VT100-like terminal whose
// entry has none (linux, vt220) with the VT100's own sequence.
void keypad_on() {
    keypad(stdscr, TRUE);
    if (t.keypad_by_us) {
        std::fputs(keypad_application, t.out_file);
        std::fflush(t.out_file);
    }
}

bool start_screen() {
    const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    t.out_file = fdopen(fd, "w");
    if (t.out_file == nullptr) {
        close(fd);
        return false;
    }
    t.screen = newterm(nullptr, t.out_file, stdin);
    if (t.screen == nullptr) {
        std::fclose(t.out_file);
        t.out_file = nullptr;
        return false;
    }
    set_term(t.screen);
    raw();
    noecho();
    nonl();
    typeahead(-1);  // draw every update in full, even with keys waiting
    const char* cup = tigetstr("cup");
    t.keypad_by_us = !has_capability("smkx") && cup != nullptr && cup != reinterpret_cast<char*>(-1) &&
                     std::strncmp(cup, "\x1B[", 2) == 0;
    keypad_on();
    scrollok(stdscr, FALSE);
    set_escdelay(25);
    t.alternate_screen = has_capability("smcup");
    return true;
}

void render(bool force) {
    if (!t.started || t.plain || t.suspended) return;
    if (resize_pending || repaint_pending) {
        resize_pending = 0;
        repaint_pending = 0;
        drain_resize_signal();
        int w = 0;
        int h = 0;
        if (terminal_size(STDOUT_FILENO, w, h) && (w != COLS || h != LINES)) resize_term(h, w);
        clearok(curscr, TRUE);
        force = true;
    }
    const screen_model& m = t.model;
    const bool changed = force || !t.shown_valid || m.changes != t.shown_changes;
    if (!changed && m.cursor_column == t.shown_column && m.cursor_row == t.shown_row && m.bells == t.shown_bells)
        return;
    if (changed) {
        if (t.shown.size() != m.cells.size()) t.shown.assign(m.cells.size(), blank_cell);
        const int rows = std::min(m.height, LINES);
        const int cols = std::min(m.width, COLS);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const std::size_t i = static_cast<std::size_t>(r * m.width + c);
                const cell v = m.cells[i];
                if (!force && t.shown_valid && t.shown[i] == v) continue;
                const wchar_t glyph[2] = {static_cast<wchar_t>(cell_glyph(v)), L'\0'};
                cchar_t cc;
                setcchar(&cc, glyph, A_NORMAL, 0, nullptr);
                mvwadd_wch(stdscr, r, c, &cc);  // ERR in the bottom-right cell, which is still drawn
                t.shown[i] = v;
            }
        t.shown_valid = true;
        t.shown_changes = m.changes;
    }
    if (m.bells != t.shown_bells) {
        beep();
        t.shown_bells = m.bells;
    }
    t.shown_column = m.cursor_column;
    t.shown_row = m.cursor_row;
    if (!t.cursor_hidden)
        wmove(stdscr, std::min(m.cursor_row, LINES) - 1, std::min(m.cursor_column, COLS) - 1);
    wrefresh(stdscr);
}

// Gives the terminal back; with `final_screen` the model's last rows are
// printed on the normal screen, where a DOS program's output would stay.
// Signals are held meanwhile (see terminal_finish).
void release(bool final_screen) {
    disarm_terminal_restore();
    if (!t.plain) {
        render(false);
        endwin();
        if (t.keypad_by_us) {
            std::fputs(keypad_normal, t.out_file);
            std::fflush(t.out_file);
        }
        if (final_screen && t.alternate_screen) {
            int last = t.model.height;
            while (last > 0 && t.model.row_text(last).empty()) --last;
            std::string text;
            for (int r = 1; r <= last; ++r) text += t.model.row_text(r) + "\r\n";
            std::fwrite(text.data(), 1, text.size(), t.out_file);
        }
        std::fflush(t.out_file);
    }
    restore_terminal(t.restore, false);
}

}  // namespace

bool terminal_start(const char* name) {
    if (t.started) return true;
    if (name != nullptr && *name != '\0') t.name = name;
    t.plain = isatty(STDOUT_FILENO) == 0;
    t.input_tty = isatty(STDIN_FILENO) != 0;
    if (!t.plain) {
        const terminal_kind kind = terminal_type(STDOUT_FILENO);
        if (kind == terminal_kind::unknown) {
            const char* term = std::getenv("TERM");
            message(("cannot use this terminal (TERM=" + std::string(term != nullptr ? term : "") + ")").c_str());
            return false;
        }
        // A terminal that cannot place the cursor shows the plain stream.
        if (kind == terminal_kind::no_cursor_addressing) t.plain = true;
    }

    int term_width = 80;
    int term_height = 25;
    if (!t.plain && !terminal_size(STDOUT_FILENO, term_width, term_height)) {
        term_width = 80;
        term_height = 24;
    }
    int width = 0;
    int height = 0;
    if (!choose_window(term_width, term_height, width, height)) return false;

    // Everything below changes the terminal: first what undoes it.
    t.restore = terminal_restore{};
    t.restore.input_fd = STDIN_FILENO;
    t.restore.output_fd = STDOUT_FILENO;
    if (t.input_tty && tcgetattr(STDIN_FILENO, &t.restore.input_modes) == 0) {
        t.restore.input_modes_saved = true;
        t.input_raw = raw_modes(t.restore.input_modes);
        t.restore.input_raw_saved = true;
        t.restore.input_raw = t.input_raw;
    } else {
        t.input_tty = false;
    }
    if (!t.plain && tcgetattr(STDOUT_FILENO, &t.restore.output_modes) == 0) t.restore.output_modes_saved = true;
    adopt_handed_over_terminal(t.restore);  // hand_over.h
    if (signals_can_come_from(STDIN_FILENO)) {
        const int flags = fcntl(STDIN_FILENO, F_GETFL);
        if (flags >= 0) {
            t.restore.input_async = true;
            t.restore.input_flags = flags;
            t.restore.input_owner = fcntl(STDIN_FILENO, F_GETOWN);
        }
    }
    install_terminal_signals();

    if (!t.plain) {
        if (!start_screen()) {
            const char* term = std::getenv("TERM");
            message(("cannot use this terminal (TERM=" + std::string(term != nullptr ? term : "") + ")").c_str());
            return false;
        }
        prepare_reset_bytes();
        prepare_enter_bytes();
        t.err_on_screen = isatty(STDERR_FILENO) != 0;
    }
    t.model.resize(width, height);
    t.shown_valid = false;
    t.started = true;
    take_input();
    if (!t.plain) {
        def_prog_mode();  // ncurses resumes with these modes after a hand-over
        render(true);
    }
    arm_terminal_restore(t.restore);
    return true;
}

void terminal_finish() {
    if (!t.started) return;
    // The program ends: from here no signal is acted on, so that a key that
    // raises one (Ctrl-Z, Ctrl-\ once the normal modes are back) can neither
    // take the terminal again nor end the program half-way.
    sigset_t saved;
    hold_signals(saved);
    if (!t.suspended) release(true);
    t.started = false;
}

bool terminal_started() { return t.started; }

void terminal_suspend() {
    if (!t.started || t.suspended) return;
    // One step that no signal comes between; signals raised meanwhile are
    // acted on afterwards, with the terminal given back.
    sigset_t saved;
    hold_signals(saved);
    release(false);
    t.suspended = true;
    release_signals(saved);
}

void terminal_resume() {
    if (!t.started || !t.suspended) return;
    t.suspended = false;
    take_input();
    if (!t.plain) {
        reset_prog_mode();
        if (t.input_tty) tcsetattr(STDIN_FILENO, TCSANOW, &t.input_raw);
        curs_set(t.cursor_hidden ? 0 : 1);
        clearok(curscr, TRUE);
        render(true);
        keypad_on();  // resuming does not send the keypad mode again
    }
    arm_terminal_restore(t.restore);
}

bool terminal_is_plain() { return t.plain; }

void terminal_interrupt_as_key(bool on) { interrupt_as_key = on ? 1 : 0; }

screen_model& terminal_screen() { return t.model; }

void terminal_render() { render(false); }

void terminal_cursor_off() {
    t.cursor_hidden = true;
    if (t.started && !t.plain && !t.suspended) {
        curs_set(0);
        prepare_enter_bytes();
        arm_terminal_restore(t.restore);
    }
}

bool terminal_stream_on_screen(stream s) {
    if (!t.started || t.plain) return false;
    return s == stream::out || t.err_on_screen;
}

int terminal_input_fd() { return STDIN_FILENO; }

bool terminal_take_interrupt() { return interrupt_pending.load() && interrupt_pending.exchange(false); }

int terminal_resize_fd() { return t.started && !t.plain ? resize_signal_fd() : -1; }

bool terminal_input_signals() { return t.started && t.input_signals && !t.suspended; }

void terminal_load_key_sequences(key_decoder& decoder) {
    if (!t.started || t.plain) return;
    struct capability {
        const char* name;
        key_code code;
    };
    using keys::nav;
    const capability simple[] = {
        {"kcuu1", keys::navigation(nav::up, 0)},      {"kcud1", keys::navigation(nav::down, 0)},
        {"kcub1", keys::navigation(nav::left, 0)},    {"kcuf1", keys::navigation(nav::right, 0)},
        {"khome", keys::navigation(nav::home, 0)},    {"kend", keys::navigation(nav::end, 0)},
        {"kich1", keys::navigation(nav::insert, 0)},  {"kdch1", keys::navigation(nav::del, 0)},
        {"kpp", keys::navigation(nav::page_up, 0)},   {"knp", keys::navigation(nav::page_down, 0)},
        {"kcbt", 0x0F00},                             {"kent", 0xE00D},
    };
    // The keypad's own sequences keep their keypad codes, whatever the entry
    // calls them (vt100 names keypad 4 to 8 kf5 to kf10).
    const auto add = [&](const char* s, key_code code) {
        if (s != nullptr && s != reinterpret_cast<char*>(-1) && !is_keypad_sequence(s)) decoder.add_sequence(s, code);
    };
    for (const capability& c : simple) add(tigetstr(c.name), c.code);
    // kf1..kf12 plain, kf13.. with Shift, kf25.. Ctrl, kf37.. Ctrl+Shift, kf49.. Alt.
    const int mods[] = {0, keys::mod_shift, keys::mod_ctrl, keys::mod_ctrl | keys::mod_shift, keys::mod_alt};
    for (int group = 0; group < 5; ++group)
        for (int n = 1; n <= 12; ++n) {
            const std::string cap = "kf" + std::to_string(group * 12 + n);
            add(tigetstr(cap.c_str()), keys::function(n, mods[group]));
        }
}

// ---- Hand-over to another program of the toolkit (hand_over.h) ----------

const terminal_restore* terminal_suspend_keeping_screen() {
    if (!t.started || t.suspended || t.plain) return nullptr;
    render(false);
    std::fflush(t.out_file);
    disarm_terminal_restore();
    terminal_restore wiring_only = t.restore;
    wiring_only.input_modes_saved = false;
    wiring_only.output_modes_saved = false;
    restore_terminal(wiring_only, false);
    t.suspended = true;
    return &t.restore;
}

}  // namespace dos::host
