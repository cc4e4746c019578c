// What explorer answers to --help (the version comes from the build).
#include "platform/dos.h"

// Holds explorer's name and its help text as one constant. The quoted lines have no commas between
// them, so the compiler joins them into a single string; a stray comma would start another field,
// and a line without its \n would run into the next. A backslash is doubled to come out once, so
// usr\\bin\\* reads usr\bin\*. The extern spells out the external linkage that a const at
// namespace scope lacks by default.
extern const program_about about_program = {
    "explorer",
    "Usage: explorer [RETURNPATH [DRIVES [ops]]]\n"
    "       explorer --help | --version\n"
    "\n"
    "Finds the files that match a pattern (*.exe at first) on a range of\n"
    "drives and lists them eight at a time; a chosen program is run in its\n"
    "place. kavril starts it with its menu keys B and 4. The pattern is\n"
    "looked for in each drive's root and may name a directory: usr\\bin\\*\n"
    "lists C:\\usr\\bin.\n"
    "\n"
    "  RETURNPATH the program to hand back to when the list is left (kavril\n"
    "             passes its own); without arguments a splash comes first\n"
    "  DRIVES     the first and last drive letters to search (default AZ)\n"
    "  ops        any third argument opens the file operations at once\n"
    "\n"
    "Keys: A to H run the program of that row (after a confirming key); Up\n"
    "and Down scroll; F1 asks for other drives, F2 for another pattern, F5\n"
    "opens the file operations (F1 help, F3 search and view, F4 run a typed\n"
    "program). Esc leaves the list and hands back to RETURNPATH; in the file\n"
    "operations any unlisted key hands back. Ctrl-C ends it at once.\n"
    "\n"
    "Environment: KAVRIL_SCREEN, KAVRIL_DRIVE_A to KAVRIL_DRIVE_Z.\n"
    "Exit status: 1 when the hand-back fails, 0 when the list could not be\n"
    "made, 2 for an unknown option, 130 on Ctrl-C. See explorer(1).\n",
};
