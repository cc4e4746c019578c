#include "kavril/tools.h"

void euclid_division() {}

void gcd_lcm() {}
