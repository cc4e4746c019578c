#include "kavril/tools.h"

void date_time() {}
