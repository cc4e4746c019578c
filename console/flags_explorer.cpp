// The shared flags of explorer, with its initial values.
#include "console/flags.h"

std::int16_t ERROR = 0;
std::int16_t useofoperator = 0;
std::int16_t ALPHA_M = 1;
std::int16_t nshift_m = 0;
std::int16_t CASIO = 0;
