#include "kavril/tools.h"

void memory_ops() {}
