// keyecho: shows the BIOS code of every key it reads, one line per key
// ("[n]=XXXX"), for the end-to-end tests of the host console.
//
// Arguments: "cursor" leaves the cursor on; "busy" spins on key_waiting()
// between keys, as a long computation does; "path" shows argument 0;
// "interrupt-key" makes Ctrl-C a key, as while a command runs; "work"
// first prints "work 1" .. "work 5" during 2 s of computation that only
// checks for keys, as a long search does; "sleep" sleeps 200 ms after each
// key, as a game's step does; "ticking" waits for keys 5 ms at a time, as a
// live clock does; "slow" works 200 ms after each key without looking at
// the input.
// Ctrl+X ends it with status 0; Ctrl+R hands the terminal over and takes it
// back, as a failed program replacement does, then shows "back".
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/host/terminal.h"

namespace {

void print(const char* text) { dos::console_write(dos::stream::out, text, std::strlen(text)); }

}  // namespace

// Every program on the host backend says what it is to --help.
extern const program_about about_program = {"keyecho", "Usage: keyecho (a test program)\n"};

int program_main(int argc, char** argv) {
    bool cursor = false;
    bool busy = false;
    bool path = false;
    bool interrupt_key = false;
    bool work = false;
    bool step_sleep = false;
    bool ticking = false;
    bool slow = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "cursor") == 0) cursor = true;
        if (std::strcmp(argv[i], "busy") == 0) busy = true;
        if (std::strcmp(argv[i], "path") == 0) path = true;
        if (std::strcmp(argv[i], "interrupt-key") == 0) interrupt_key = true;
        if (std::strcmp(argv[i], "work") == 0) work = true;
        if (std::strcmp(argv[i], "sleep") == 0) step_sleep = true;
        if (std::strcmp(argv[i], "ticking") == 0) ticking = true;
        if (std::strcmp(argv[i], "slow") == 0) slow = true;
    }
    if (!cursor) dos::cursor_off();
    dos::host::terminal_interrupt_as_key(interrupt_key);
    // Box corners and line, then the calculator's scroll marks.
    print("\xDA\xC4\xBF keys \xF6\x9E\xF6\x9F\r\n");
    const dos::text_info info = dos::read_text_info();
    char line[64];
    std::snprintf(line, sizeof line, "%dx%d at %d,%d\r\n", info.winright, info.winbottom, info.curx, info.cury);
    print(line);
    if (path) {
        print(argv[0]);
        print("\r\n");
    }
    if (work) {
        for (int step = 1; step <= 5; ++step) {
            std::snprintf(line, sizeof line, "work %d\r\n", step);
            print(line);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < until) (void)dos::key_waiting();
        }
    }
    for (unsigned n = 1;; ++n) {
        dos::console_flush();
        if (busy) {
            volatile unsigned long spins = 0;
            while (!dos::key_waiting()) spins = spins + 1;
        }
        if (ticking)
            while (!dos::wait_key_ms(5)) {
            }
        const dos::key_code k = dos::wait_key();
        std::snprintf(line, sizeof line, "[%u]=%04X\r\n", n, static_cast<unsigned>(k));
        print(line);
        if (step_sleep) dos::delay_ms(200);
        if (slow) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        if (k == 0x2D18) break;  // Ctrl+X
        if (k == 0x1312) {       // Ctrl+R
            dos::console_flush();
            dos::host::terminal_suspend();
            dos::host::terminal_resume();
            print("back\r\n");
        }
    }
    return 0;
}
