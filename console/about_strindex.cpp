// What strindex answers to --help (the version comes from the build).
#include "platform/dos.h"

// Pairs strindex's name with its help text, joined from adjacent literals into one string.
// Explorer defines a constant of the same name, so a program can link only one of the two
// definitions. The keys and exit statuses are plain text, tied to no code here, so a change in
// strindex's behaviour has to be repeated by hand.
extern const program_about about_program = {
    "strindex",
    "Usage: strindex TEXTFILE\n"
    "       strindex --help | --version\n"
    "\n"
    "Prepares kavril's numbered text file TEXTFILE, which lies beside the\n"
    "program (K_TEXT.DAT beside kavril and strindex). A raw source (the line\n"
    "-~2072~-, then texts each between @ and $) becomes the indexed layout\n"
    "kavril reads; a prepared file is rebuilt from its body. Every step is\n"
    "reported, and the result is read back and listed. The file is replaced\n"
    "only when every write succeeded.\n"
    "\n"
    "Keys: when the file is missing, type its path and Enter, or Esc to give\n"
    "up. After the read-back, any key lists the table; Esc ends without it.\n"
    "Ctrl-C ends it at once.\n"
    "\n"
    "Exit status: 0 after a complete run with the listing; 1 for a usage\n"
    "error, a cancelled prompt, a faulty or too big source, a failed\n"
    "rewrite, a memory failure or Esc at the last prompt; 2 for an unknown\n"
    "option; 130 on Ctrl-C.\n"
    "See strindex(1).\n",
};
