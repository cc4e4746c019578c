/*
 * Needs a file name as first argument; without one it prints the usage and returns 1.
 */
#include "console/output.h"
#include "platform/dos.h"
#include "strindex/strindex.h"

int strindex_main(int argc, char** argv) {
    dos::clear_screen();
    print("STRINDEX 1.01\n\n");
    if (argc < 2) {
        print("\nSyntaxe error: DATA FILE UNKNOWN\n\n");
        print("USAGE: %s TEXTFILE.dat", argv[0]);
        return 1;
    }
    return prepare_text(argv[0], argv[1]);
}
