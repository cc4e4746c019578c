// The command prompt: command lines typed after the current directory and
// run through the system's command interpreter, until a cancel key at the
// wait after a command. Ctrl-C is a key here, as at a shell's prompt: it
// drops the line being typed (a new prompt follows at once), continues at
// the wait after a command, and interrupts a running command.
//
// Texts: 3 the environment entry added on the calculator (name=value);
// 28 the prompt (string: the current directory); 29 after the typed line
// (a format without arguments); 31 the prefix of the error line when the
// interpreter cannot start (a plain string); 27 the keys of the wait after
// a command.
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/key_hint.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

constexpr std::size_t directory_size = 127;
constexpr std::int16_t line_limit = 127;  // string() stores up to 128 characters
constexpr std::size_t line_size = 129;

void prompt_loop() {
    if (CASIO != 0) dos::add_environment(readtxt(3));
    char directory[directory_size];
    char line[line_size] = {};
    for (;;) {
        // A directory too long for the buffer is shown as nothing.
        if (dos::current_directory(directory, sizeof directory) != 0) directory[0] = 0;
        textres::print_text(28, {static_cast<const char*>(directory)});
        const bool dropped = string_or_ctrl_c(line, line_limit) < 0;
        if (dropped) put_text("^C");
        // Text 29 ends the typed line, which may have filled its row.
        textres::print_text_after_line(29);
        if (dropped) continue;
        if (ERROR == 0) {
            const int result = dos::run_command(line);
            ERROR = static_cast<std::int16_t>(result);
            if (result == -1) report_error(readtxt(31));
        }
        if (keys::is_cancel(anykey_with_hint(27))) return;
    }
}

}  // namespace

void command_prompt() {
    ERROR = 0;
    dos::clear_screen();
    dos::ctrl_c_as_key(true);
    prompt_loop();
    dos::ctrl_c_as_key(false);
}
