/*
 * Passes the program's entry call and its arguments to kavril_main.
 */
#include "kavril/kavril.h"
#include "platform/dos.h"

int program_main(int argc, char** argv) { return kavril_main(argc, argv); }
