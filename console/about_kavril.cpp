// What kavril answers to --help (the version comes from the build).
#include "platform/dos.h"

// Defines the same symbol, about_program, as explorer and strindex do, so a program can link just
// one of these files. The extern matters because a const at namespace scope is otherwise private
// to its file. Breaks and indents are set by hand to keep lines under 80 columns; a continued
// description starts below the first word of its text, as under TEXTFILE.
extern const program_about about_program = {
    "kavril",
    "Usage: kavril [TEXTFILE [nosplash]]\n"
    "       kavril --help | --version\n"
    "\n"
    "A menu-driven pocket multi-tool for the text console: key codes, the\n"
    "character set, the clock, DOS commands, I/O ports, memory, number tools,\n"
    "a reflex game, reference pages, and the file finder explorer.\n"
    "\n"
    "  TEXTFILE   the text file, looked for beside the program (K_TEXT.DAT;\n"
    "             a name starting with 0 means K_TEXT.DAT)\n"
    "  nosplash   any second argument skips the splash screen\n"
    "\n"
    "Keys: in the main menu press an item's digit or capital letter (1-9, A,\n"
    "B, C; F1-F4 for the number tools); Up and Down scroll it. Esc leaves a\n"
    "tool (twice in the key inspector; a number tool's result waits for F6,\n"
    "or F2 to start again) and, in the main menu, ends kavril. Ctrl-C ends\n"
    "it at once.\n"
    "\n"
    "Environment: KAVRIL_SCREEN=21x8 (the calculator layout), KAVRIL_DRIVE_A\n"
    "to KAVRIL_DRIVE_Z (drive letters), KAVRIL_EMULATE_HARDWARE, COMSPEC.\n"
    "Exit status: 0 when left from the menu, 1 on a failure, 130 on Ctrl-C.\n"
    "See kavril(1).\n",
};
