/*
 * Forwards program_main to explorer_main, with arguments and return value unchanged.
 */
#include "explorer/explorer.h"
#include "platform/dos.h"

int program_main(int argc, char** argv) { return explorer_main(argc, argv); }
