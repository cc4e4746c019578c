#include "kavril/tools.h"

void number_tools() {}
