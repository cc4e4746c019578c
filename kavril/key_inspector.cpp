#include "kavril/tools.h"

void key_inspector() {}
