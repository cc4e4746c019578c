// The screen query of explorer: 1 on the calculator's 21-column window.
#pragma once

#include <cstdint>

std::int16_t testifcasio();
