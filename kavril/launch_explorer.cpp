#include "kavril/tools.h"

#include "platform/dos.h"

void launch_explorer(const char*, const char*) { dos::exit_program(1); }
