#include "kavril/tools.h"

void convert_base() {}
