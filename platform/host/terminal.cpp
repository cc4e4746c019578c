// The real terminal behind the host console: the screen model is drawn with
// the strings of the terminal's terminfo entry, the terminal's modes are set
// for single key presses, and everything is put back on the way out.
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
#include "platform/host/cell_colours.h"
#include "platform/host/hand_over.h"
#include "platform/host/locale_charset.h"
#include "platform/host/plain_output.h"
#include "platform/host/terminal_control.h"
#include "platform/host/terminal_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>  // tigetstr, tigetflag, tiparm

namespace dos::host {
namespace {

constexpr int min_width = 21;
constexpr int min_height = 8;
constexpr int max_size = 255;  // the text-window information holds sizes in bytes
// The programs have two layouts: the calculator's 21 x 8 and the PC's,
// whose texts are written for 80 columns.
constexpr int pc_width = 80;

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
    bool meta_escape = false;       // Meta is asked to send Esc before the key (mode 1036)
    bool auto_margins = false;      // the entry's am, xenl, rmam/smam and clear
    bool late_wrap = false;
    bool margins_switch = false;
    bool can_clear = false;
    // The glyphs in the locale's character set, and the cells' colours where
    // the terminal has them.
    glyph_writer glyphs;
    colour_strings colours;
    bool coloured = false;
    int columns = 80;  // the terminal's size, which the window may be smaller than
    int lines = 24;
    terminal_restore restore;
    termios input_raw{};
    screen_model model;
    // What the terminal shows, to send only what changed.
    std::vector<cell> shown;
    std::vector<std::uint8_t> shown_attributes;
    bool shown_valid = false;
    std::uint64_t shown_changes = 0;
    int shown_column = 0;
    int shown_row = 0;
    std::uint32_t shown_bells = 0;
    bool shown_cursor_hidden = false;
    std::string name = "program";
    // The streams that do not go into the screen model, by stream: into a
    // terminal as glyphs, otherwise as they are.
    bool glyphs_out[2] = {false, false};
    cp437_to_glyphs converter[2];
};

terminal t;

void message(const char* text) {
    // A terminal handed over by the previous program still shows that
    // program's screen, which would take the message with it.
    if (!t.started) give_back_handed_over_terminal();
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

// The window for a screen of this size: one narrower than the PC's 80
// columns gets the calculator's 21 columns (of its whole height) in its
// top-left corner, since the PC's texts would wrap there and scroll the page
// away.
int window_width(int screen_width) { return screen_width < pc_width ? min_width : std::min(screen_width, max_size); }

// The text window: for the size in KAVRIL_SCREEN, or the terminal's size (or
// 80 x 25 for a plain stream).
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
        width = window_width(width);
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
    width = window_width(term_width);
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
    // Keys from elsewhere: the screen's terminal still echoes nothing.
    if (!t.input_tty && !t.plain && t.restore.output_modes_saved) {
        const termios quiet = raw_modes(t.restore.output_modes);
        tcsetattr(STDOUT_FILENO, TCSANOW, &quiet);
    }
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
// xterm's mode 1036: Meta sends Esc before the key instead of setting the
// eighth bit, so that Alt+A is Esc a, not a character of its own. The
// terminal's own setting is saved (XTSAVE) when the program first takes
// the terminal, and restored (XTRESTORE) whenever it is given back, so
// that it is as the user had it; terminals without the mode ignore these.
constexpr const char* meta_escape_save = "\x1B[?1036s";
constexpr const char* meta_escape_on = "\x1B[?1036h";
constexpr const char* meta_escape_restore = "\x1B[?1036r";

// A capability's string, empty when the entry has none.
std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

// Padding ("$<5>") is for real serial terminals; a terminal emulator needs
// none, and tputs would send it as NUL bytes or sleep.
std::string without_padding(std::string s) {
    for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
        const std::size_t close = s.find('>', at);
        if (close == std::string::npos) break;
        s.erase(at, close - at + 1);
    }
    return s;
}

bool has_capability(const char* name) { return !capability(name).empty(); }

void append_capability(const char* name, std::string& out) { out += without_padding(capability(name)); }

// Cursor to the 0-based row and column.
void append_move(int row, int column, std::string& out) {
    const char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) return;
    const char* moved = tiparm(cup, row, column);
    if (moved != nullptr) out += without_padding(moved);
}

// The bytes a fatal signal writes: cancel any sequence half sent, cursor to
// the bottom line and shown, keypad back to normal, Meta as it was, the
// normal screen back.
void prepare_reset_bytes() {
    std::string reset = "\x18";
    append_move(t.lines - 1, 0, reset);
    append_capability("sgr0", reset);
    append_capability("cnorm", reset);
    append_capability("rmkx", reset);
    if (t.keypad_by_us) reset += keypad_normal;
    if (t.meta_escape) reset += meta_escape_restore;
    if (t.alternate_screen) append_capability("rmcup", reset);
    reset += "\r";
    const std::size_t n = std::min(reset.size(), sizeof t.restore.reset);
    std::memcpy(t.restore.reset, reset.data(), n);
    t.restore.reset_length = n;
}

// The keypad in application mode, so that its keys are told from the main
// ones: through terminfo's keypad mode, or for a VT100-like terminal whose
// entry has none (linux, vt220) with the VT100's own sequence.
void append_keypad_on(std::string& out) {
    append_capability("smkx", out);
    if (t.keypad_by_us) out += keypad_application;
}

// The bytes that take the screen again after a stop: its own screen, the
// cursor as the program left it, the keypad mode, Meta's Esc.
void prepare_enter_bytes() {
    std::string enter;
    if (t.alternate_screen) append_capability("smcup", enter);
    if (t.cursor_hidden) append_capability("civis", enter);
    append_keypad_on(enter);
    if (t.meta_escape) enter += meta_escape_on;
    const std::size_t n = std::min(enter.size(), sizeof t.restore.enter);
    std::memcpy(t.restore.enter, enter.data(), n);
    t.restore.enter_length = n;
}

// The screen is drawn from the terminfo entry's strings alone, each byte
// chosen here: the cursor is placed absolutely, never saved and restored,
// and the terminal is never asked to scroll. (A terminal with one saved
// cursor, as libvterm's, keeps the shell's cursor there for the return from
// the program's own screen; a library's update that saves the cursor around
// a scroll region would overwrite it.)
void start_screen() {
    const std::string cup = capability("cup");
    t.keypad_by_us = !has_capability("smkx") && cup.rfind("\x1B[", 0) == 0;
    t.meta_escape = cup.rfind("\x1B[", 0) == 0;
    t.alternate_screen = has_capability("smcup");
    t.auto_margins = tigetflag("am") > 0;
    t.late_wrap = tigetflag("xenl") > 0;
    t.margins_switch = has_capability("rmam") && has_capability("smam");
    t.can_clear = has_capability("clear");
    if (!t.glyphs.utf8())
        t.glyphs = glyph_writer(parse_line_drawing(capability("acsc").c_str(), without_padding(capability("smacs")),
                                                   without_padding(capability("rmacs"))));
    t.colours.colours = tigetnum("colors");
    t.colours.set_foreground = without_padding(capability("setaf"));
    t.colours.set_background = without_padding(capability("setab"));
    t.colours.bold = without_padding(capability("bold"));
    t.colours.normal = without_padding(capability("sgr0"));
    t.coloured = has_colours(t.colours);
}

// The program's own screen, the keypad mode and Meta's Esc. A screen handed
// over by the previous program of the toolkit is that screen already:
// entering it again would save the cursor anew, over the shell's on a
// terminal that keeps only one, and saving Meta's setting again would save
// the previous program's.
void enter_screen(bool screen_kept) {
    std::string start;
    if (t.alternate_screen && !screen_kept) append_capability("smcup", start);
    // Saved on the program's own screen: a terminal that takes this for
    // saving the cursor keeps the shell's cursor of the normal screen.
    if (t.meta_escape && !screen_kept) start += meta_escape_save;
    append_capability("sgr0", start);
    // Some terminals need the line-drawing set enabled before smacs gives it.
    if (!t.glyphs.utf8()) append_capability("enacs", start);
    append_keypad_on(start);
    if (t.meta_escape) start += meta_escape_on;
    write_fully(STDOUT_FILENO, start.data(), start.size());
    t.shown_cursor_hidden = screen_kept;  // the previous program hid it
}

// One cell's glyph in the terminal's character set.
void append_cell(cell v, std::string& out) { t.glyphs.append(cell_glyph(v), out); }

// The terminal's colours for the cells that follow; `pen` is the attribute
// they are in now. A change of colours first leaves the line-drawing set,
// which the terminal's sgr0 may leave as well.
void append_pen(std::uint8_t attribute, std::uint8_t& pen, std::string& out) {
    if (!t.coloured || (attribute & 0x7F) == (pen & 0x7F)) return;
    t.glyphs.end(out);
    out += attribute_pen(attribute, t.colours);
    pen = attribute;
}

// The cell in the terminal's bottom-right corner, without the scroll that
// writing there makes on a terminal that wraps at once.
void append_corner_cell(cell v, std::string& out) {
    if (!t.auto_margins || t.late_wrap) {
        append_cell(v, out);
    } else if (t.margins_switch) {
        append_capability("rmam", out);
        append_cell(v, out);
        append_capability("smam", out);
    }
}

// Copies what changed to the terminal; `force` draws the whole window on a
// cleared screen. Without `with_cursor` the cursor stays as the terminal
// shows it (a first frame on a handed-over screen, before the program has
// said whether it wants one).
void render(bool force, bool with_cursor = true) {
    if (!t.started || t.plain || t.suspended) return;
    if (resize_pending || repaint_pending) {
        resize_pending = 0;
        repaint_pending = 0;
        drain_resize_signal();
        int w = 0;
        int h = 0;
        if (terminal_size(STDOUT_FILENO, w, h) && (w != t.columns || h != t.lines)) {
            t.columns = w;
            t.lines = h;
            prepare_reset_bytes();
            arm_terminal_restore(t.restore);
        }
        force = true;
    }
    const screen_model& m = t.model;
    const bool changed = force || !t.shown_valid || m.changes != t.shown_changes;
    if (!changed && m.cursor_column == t.shown_column && m.cursor_row == t.shown_row && m.bells == t.shown_bells &&
        t.cursor_hidden == t.shown_cursor_hidden)
        return;
    std::string out;
    if (with_cursor && t.cursor_hidden && !t.shown_cursor_hidden) append_capability("civis", out);
    if (changed) {
        if (force || !t.shown_valid || t.shown.size() != m.cells.size()) {
            // Drawn from a cleared screen; without a way to clear, every cell is drawn.
            t.shown.assign(m.cells.size(), blank_cell);
            t.shown_attributes.assign(m.cells.size(), normal_attribute);
            if (t.can_clear) append_capability("clear", out);
            else force = true;
        }
        const int rows = std::min(m.height, t.lines);
        const int cols = std::min(m.width, t.columns);
        constexpr int join_gap = 8;  // unchanged cells worth rewriting rather than moving over
        std::uint8_t pen = normal_attribute;  // every frame starts and ends in the terminal's own colours
        for (int r = 0; r < rows; ++r) {
            const auto differs = [&](int c) {
                const std::size_t i = static_cast<std::size_t>(r * m.width + c);
                return (force && !t.can_clear) || t.shown[i] != m.cells[i] ||
                       (t.coloured && t.shown_attributes[i] != m.attributes[i]);
            };
            int c = 0;
            while (c < cols) {
                if (!differs(c)) {
                    ++c;
                    continue;
                }
                int end = c + 1;  // one past the run's last changed cell
                for (int gap = 0, k = end; k < cols && gap <= join_gap; ++k) {
                    if (differs(k)) {
                        end = k + 1;
                        gap = 0;
                    } else {
                        ++gap;
                    }
                }
                append_move(r, c, out);
                for (int k = c; k < end; ++k) {
                    const std::size_t i = static_cast<std::size_t>(r * m.width + k);
                    append_pen(m.attributes[i], pen, out);
                    if (r == t.lines - 1 && k == t.columns - 1) append_corner_cell(m.cells[i], out);
                    else append_cell(m.cells[i], out);
                    t.shown[i] = m.cells[i];
                    t.shown_attributes[i] = m.attributes[i];
                }
                c = end;
            }
        }
        append_pen(normal_attribute, pen, out);
        t.glyphs.end(out);
        t.shown_valid = true;
        t.shown_changes = m.changes;
    }
    if (m.bells != t.shown_bells) {
        const std::string bell = without_padding(capability("bel"));
        out += bell.empty() ? "\a" : bell;
        t.shown_bells = m.bells;
    }
    if (with_cursor) {
        t.shown_column = m.cursor_column;
        t.shown_row = m.cursor_row;
        if (!t.cursor_hidden) {
            append_move(std::min(m.cursor_row, t.lines) - 1, std::min(m.cursor_column, t.columns) - 1, out);
            if (t.shown_cursor_hidden) append_capability("cnorm", out);
        }
        t.shown_cursor_hidden = t.cursor_hidden;
    }
    write_fully(STDOUT_FILENO, out.data(), out.size());
}

// Gives the terminal back; with `final_screen` the model's last rows are
// printed on the normal screen, where a DOS program's output would stay.
// Signals are held meanwhile (see terminal_finish).
void release(bool final_screen) {
    if (!t.plain) render(false);
    disarm_terminal_restore();
    if (!t.plain) {
        std::string out(t.restore.reset, t.restore.reset_length);
        if (final_screen && t.alternate_screen) {
            int last = t.model.height;
            while (last > 0 && t.model.row_text(last).empty()) --last;
            for (int r = 1; r <= last; ++r) {
                int end = t.model.width;
                while (end > 0 && t.model.at(end, r) == blank_cell) --end;
                for (int c = 1; c <= end; ++c) append_cell(t.model.at(c, r), out);
                t.glyphs.end(out);
                out += "\r\n";
            }
        }
        write_fully(STDOUT_FILENO, out.data(), out.size());
        t.shown_valid = false;
    }
    restore_terminal(t.restore, false);
}

bool terminal_stream_on_screen_after_start(stream s) { return !t.plain && (s == stream::out || t.err_on_screen); }

int stream_fd(stream s) { return s == stream::out ? STDOUT_FILENO : STDERR_FILENO; }
std::size_t stream_index(stream s) { return s == stream::out ? 0 : 1; }

void flush_plain_output() {
    for (stream s : {stream::out, stream::err}) {
        std::string rest;
        t.converter[stream_index(s)].finish(rest);
        write_fully(stream_fd(s), rest.data(), rest.size());
    }
}

}  // namespace

bool terminal_start(const char* name) {
    if (t.started) return true;
    if (name != nullptr && *name != '\0') t.name = name;
    t.plain = isatty(STDOUT_FILENO) == 0;
    // Where the locale is not UTF-8 the terminal's line-drawing set is added
    // once its entry is read; the plain stream into a terminal has none.
    t.glyphs = locale_is_utf8() ? glyph_writer() : glyph_writer(line_drawing{});
    for (cp437_to_glyphs& c : t.converter) c = cp437_to_glyphs(t.glyphs);
    t.input_tty = isatty(STDIN_FILENO) != 0;
    if (!t.plain) {
        const terminal_kind kind = open_terminal_entry(STDOUT_FILENO);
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
    if (!choose_window(term_width, term_height, width, height)) {
        if (!t.plain) close_terminal_entry();
        return false;
    }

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
        t.columns = term_width;
        t.lines = term_height;
        start_screen();
        prepare_reset_bytes();
        prepare_enter_bytes();
        t.err_on_screen = isatty(STDERR_FILENO) != 0;
    }
    t.model.resize(width, height);
    t.shown_valid = false;
    for (stream s : {stream::out, stream::err})
        t.glyphs_out[stream_index(s)] = !terminal_stream_on_screen_after_start(s) && isatty(stream_fd(s)) != 0;
    t.started = true;
    take_input();
    arm_terminal_restore(t.restore);
    if (!t.plain) {
        const bool screen_kept = terminal_was_handed_over();
        enter_screen(screen_kept);
        render(true, !screen_kept);
    }
    handed_over_terminal_taken();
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
    flush_plain_output();
    if (!t.plain) close_terminal_entry();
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
        write_fully(STDOUT_FILENO, t.restore.enter, t.restore.enter_length);
        t.shown_cursor_hidden = t.cursor_hidden;
        render(true);
    }
    arm_terminal_restore(t.restore);
}

bool terminal_is_plain() { return t.plain; }

namespace {
bool interrupt_key_for_command = false;
bool interrupt_key_for_program = false;
void update_interrupt_as_key() { interrupt_as_key = interrupt_key_for_command || interrupt_key_for_program ? 1 : 0; }
}  // namespace

void terminal_interrupt_as_key(bool on) {
    interrupt_key_for_command = on;
    update_interrupt_as_key();
}

void terminal_program_interrupt_as_key(bool on) {
    interrupt_key_for_program = on;
    update_interrupt_as_key();
}

screen_model& terminal_screen() { return t.model; }

void terminal_render() { render(false); }

void terminal_cursor_off() {
    t.cursor_hidden = true;
    if (t.started && !t.plain && !t.suspended) {
        render(false);
        prepare_enter_bytes();
        arm_terminal_restore(t.restore);
    }
}

bool terminal_stream_on_screen(stream s) { return t.started && terminal_stream_on_screen_after_start(s); }

void terminal_write_off_screen(stream s, const char* bytes, std::size_t count) {
    const std::size_t i = stream_index(s);
    if (!t.started || !t.glyphs_out[i]) {
        write_fully(stream_fd(s), bytes, count);
        return;
    }
    std::string glyphs;
    t.converter[i].feed(bytes, count, t.model.two_byte_chars, glyphs);
    write_fully(stream_fd(s), glyphs.data(), glyphs.size());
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
        {"kcbt", 0x0F00},                             {"kent", 0x1C0D},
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
    disarm_terminal_restore();
    terminal_restore wiring_only = t.restore;
    wiring_only.input_modes_saved = false;
    wiring_only.output_modes_saved = false;
    restore_terminal(wiring_only, false);
    t.suspended = true;
    return &t.restore;
}

}  // namespace dos::host
