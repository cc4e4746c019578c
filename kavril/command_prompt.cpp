#include "kavril/tools.h"

void command_prompt() {}
