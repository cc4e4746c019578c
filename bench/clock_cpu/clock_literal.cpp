// The clock's display loop as literally described: while no key is
// waiting, read the time and draw it, without pause. The benchmark runs it
// beside kavril's clock for comparison.
#include <cstdio>

#include "platform/dos.h"

// Every program on the host backend says what it is to --help.
extern const program_about about_program = {"clock_literal", "Usage: clock_literal (a benchmark program)\n"};

int program_main(int, char**) {
    dos::clear_screen();
    dos::cursor_off();
    while (!dos::key_waiting()) {
        dos::time t{};
        dos::get_time(t);
        dos::go_to(1, 5);
        char line[32];
        const int n = std::snprintf(line, sizeof line, "Time %02d:%02d:%02d.%02d", t.hour, t.minute, t.second,
                                    t.hundredths);
        dos::console_write(dos::stream::out, line, static_cast<std::size_t>(n));
        dos::console_flush();
    }
    dos::wait_key();
    return 0;
}
