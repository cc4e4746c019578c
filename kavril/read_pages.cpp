#include "kavril/tools.h"

void read_pages() {}
