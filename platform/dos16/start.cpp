// The C side of the start: the machine prepared, the command line split
// into arguments (argument 0 the program's full path, as DOS gives it),
// program_main called and its status made the exit status.
#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/dos16/machine.h"

namespace {

constexpr int most_arguments = 16;
char own_path[128];
char words[130];
char* arguments[most_arguments + 2];

int split_command_line() {
    dos16::program_path(own_path, sizeof own_path);
    arguments[0] = own_path;
    int argc = 1;
    // The command tail in the PSP: its length at 80h, the text from 81h.
    char tail[128];
    const std::uint16_t psp = dos16::psp_segment();
    const std::uint8_t length = dos16::far_peek(psp, 0x80);
    for (std::uint16_t i = 0; i < 127; ++i) tail[i] = static_cast<char>(dos16::far_peek(psp, static_cast<std::uint16_t>(0x81 + i)));
    std::size_t n = 0;
    for (std::size_t i = 0; i < length && i < 127;) {
        while (i < length && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= length || tail[i] == '\r') break;
        if (argc == most_arguments + 1) break;
        arguments[argc++] = words + n;
        while (i < length && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') words[n++] = tail[i++];
        words[n++] = 0;
    }
    arguments[argc] = nullptr;
    return argc;
}

}  // namespace

extern "C" [[noreturn]] void dos16_start() {
    const int argc = split_command_line();
    dos16::heap_start();
    dos16::test_mode_start();
    dos16::console_start();
    dos16::programs_start();
    dos::exit_program(program_main(argc, arguments));
}
