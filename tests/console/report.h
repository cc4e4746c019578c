// Scenario entries report what a routine returned on the error stream, so
// that the standard output holds only the routine's own echo.
#pragma once

#include <string>

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The bytes of a buffer, with non-printable ones as \xHH.
std::string visible(const char* bytes, std::size_t count);
