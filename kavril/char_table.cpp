#include "kavril/tools.h"

void char_table() {}
