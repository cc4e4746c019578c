// A built program running on a pseudo-terminal, with libvterm as the
// terminal: keys go in the way xterm and tmux encode them, the screen is read
// back as text. Waits always have a deadline; nothing sleeps and hopes.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct pty_options {
    int columns = 80;
    int rows = 25;
    std::vector<std::string> args;  // after argv[0]
    std::vector<std::string> env;   // "NAME=value" set for the program
    std::string term = "xterm-256color";
    std::string directory;          // working directory ("" keeps the test's own)
    // Standard input from a pipe holding these bytes (then end of input)
    // instead of the terminal.
    bool stdin_from_pipe = false;
    std::string stdin_bytes;
    // Standard output / error captured through pipes instead of the terminal.
    bool stdout_to_pipe = false;
    bool stderr_to_pipe = false;
    // The terminal keeps its output when a key raises a signal (NOFLSH), so
    // that what the program wrote just before is still seen.
    bool keep_output_on_signal_keys = false;
    // Standard input closed, as by a shell's "<&-".
    bool stdin_closed = false;
    // The largest file the program may write, in bytes, as "ulimit -f" sets it (0: no limit).
    unsigned long file_size_limit = 0;
    // When not negative, the program runs as this user and group (the test must run as root).
    int uid = -1;
    int gid = -1;
};

// Options for a terminal of the given size, everything else as default.
inline pty_options sized(int columns, int rows) {
    pty_options o;
    o.columns = columns;
    o.rows = rows;
    return o;
}

class pty_terminal {
public:
    explicit pty_terminal(const std::string& program, const pty_options& options = {});
    ~pty_terminal();
    pty_terminal(const pty_terminal&) = delete;
    pty_terminal& operator=(const pty_terminal&) = delete;

    // ---- Keys ----
    void key(VTermKey key, VTermModifier mods = VTERM_MOD_NONE);
    void unichar(char32_t c, VTermModifier mods = VTERM_MOD_NONE);
    void type(std::string_view ascii);  // one unichar per character
    void send(std::string_view bytes);  // raw bytes, as another terminal would send them

    // ---- Waiting (milliseconds) ----
    // Runs the terminal until `condition` holds or the time is up.
    bool wait_for(const std::function<bool()>& condition, int timeout_ms = 5000);
    bool wait_for_text(std::string_view text, int timeout_ms = 5000);  // anywhere on the screen
    bool wait_for_row(int row, std::string_view text, int timeout_ms = 5000);  // row equals text
    // True when the program ended within the time; then exit_status() or term_signal().
    bool wait_exit(int timeout_ms = 5000);

    // ---- The screen ----
    std::string row(int r) const;  // 1-based, UTF-8, trailing blanks trimmed
    std::string screen_text() const;  // all rows, joined by "\n"
    // A cell's colours (1-based): the terminal's colour numbers, -1 for its
    // default colours.
    struct colours {
        int foreground = -1;
        int background = -1;
        bool bold = false;
        bool operator==(const colours&) const = default;
    };
    colours cell_colours(int column, int row) const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursor_row() const;     // 1-based
    int cursor_column() const;  // 1-based
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alt_screen_; }
    int bells() const { return bells_; }
    // Terminal modes as the keys show them: Up sends ESC O A, keypad 1 sends ESC O q.
    bool application_cursor_keys();
    bool application_keypad();
    void resize(int columns, int rows);

    // ---- The program ----
    pid_t pid() const { return pid_; }
    void signal_program(int sig);
    bool running() const { return !ended_; }
    bool exited() const;
    int exit_status() const;  // -1 unless it exited
    int term_signal() const;  // 0 unless a signal ended it
    std::string output() const { return out_; }  // captured standard output
    std::string errors() const { return err_; }  // captured error stream
    const std::string& raw_terminal_output() const { return raw_; }  // every byte written to the terminal

    // ---- The terminal device, as the program left it ----
    termios modes() const;
    // Sets the device's modes and feeds the terminal bytes, as a shell does
    // that takes the terminal back while the program is stopped.
    void set_modes(const termios& modes);
    void feed_terminal(std::string_view bytes);
    // True when the program is stopped (by a signal, not ended).
    bool stopped() const;
    const termios& original_modes() const { return original_modes_; }
    int file_flags() const;  // of the file description the program shares
    int owner() const;       // F_GETOWN of it

private:
    static void output_callback(const char* s, std::size_t len, void* user);
    static int settermprop(VTermProp prop, VTermValue* val, void* user);
    static int bell(void* user);
    void pump(int timeout_ms);
    void write_master(std::string_view bytes);
    void reap(bool block);

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int master_ = -1;
    int slave_ = -1;
    int stdin_pipe_ = -1;
    int stdout_pipe_ = -1;
    int stderr_pipe_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    bool cursor_visible_ = true;
    bool alt_screen_ = false;
    int bells_ = 0;
    bool capture_ = false;
    std::string captured_;
    std::string raw_;
    std::string out_;
    std::string err_;
    termios original_modes_{};
};

// A table entry's key: how it is sent.
struct key_input {
    enum class kind { key, unichar, bytes } how = kind::bytes;
    VTermKey key = VTERM_KEY_NONE;
    char32_t character = 0;
    VTermModifier mods = VTERM_MOD_NONE;
    std::string bytes;
};
key_input vterm_key(VTermKey k, VTermModifier mods = VTERM_MOD_NONE);
key_input vterm_function(int n, VTermModifier mods = VTERM_MOD_NONE);  // F1 .. F12
key_input vterm_char(char32_t c, VTermModifier mods = VTERM_MOD_NONE);
key_input raw_bytes(std::string bytes);
void send(pty_terminal& t, const key_input& k);

}  // namespace e2e
