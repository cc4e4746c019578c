/*
 * Hands the platform's program entry on to strindex_main, status included.
 */
#include "strindex/strindex.h"

int program_main(int argc, char** argv) { return strindex_main(argc, argv); }
