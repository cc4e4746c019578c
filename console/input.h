// Line, number and key input with the calculator's typing conventions.
// Each echoes at the cursor and reports a cancel key through ERROR.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Reads a line into `str` (at most `length` + 1 characters, so the buffer
// holds `length` + 2 bytes). Returns the line's length, or 0 after a cancel.
double string(char* str, std::int16_t length);
// string() for a shell's prompt: Ctrl-C (0x2E03) drops the line, which
// returns -1 with ERROR 1 (a cancel key returns 0 as in string()).
double string_or_ctrl_c(char* str, std::int16_t length);

// Reads a decimal number of at most `length` characters (minus sign
// included) whose value without sign is at most `maxnum` (0: no bound).
// Returns at once when the line is full. 0 after a cancel. A digit that
// would take the value past 19 digits (9,999,999,999,999,999,999) is
// refused like one past the bound.
long double number(long double maxnum, std::int16_t length);

// number(0, length) for a whole number that must be exact: returns the
// magnitude typed, kept in 64-bit integers and never passed through a long
// double, so it is exact whatever the FPU keeps; *negative (when given)
// says whether a minus sign stood before a nonzero number. 0 after a
// cancel.
std::uint64_t whole_number(std::int16_t length, bool* negative = nullptr);

// Reads up to `length` (at most 19) hexadecimal digits "0"-"9", "A"-"F".
double hexnumber(std::int16_t length);

// Waits until one of the given keys is pressed (0 for an unused argument).
dos::key_code waitforkey(dos::key_code k0, dos::key_code k1, dos::key_code k2);

// Waits for any key.
dos::key_code anykey();
