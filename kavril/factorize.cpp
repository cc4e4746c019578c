#include "kavril/tools.h"

void factorize() {}
