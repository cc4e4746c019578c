#include "kavril/tools.h"

void port_explorer(std::uint16_t) {}
