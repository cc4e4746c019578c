// Output to the console, the way the programs print: formatted text with
// formats fixed in the program, plain strings, single bytes, and failures
// of platform services in the manner of perror.
#pragma once

#include <cstddef>

// Formats with the program's own (compile-time checked) formats only; texts
// from the text file go through textres/print_text.h instead.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void put_text(const char* text);  // as is, no line end
void put_bytes(const char* bytes, std::size_t count);
void put_line(const char* text);  // followed by a line end, as puts
void put_char(char c);
// `text` as printed right after a line that has no line end of its own:
// where that line filled its row, the console's wrap at the right edge has
// begun the next row already (the cursor stands at column 1), and a line
// end leading `text` is left out, as it would leave a blank row.
const char* after_line(const char* text);
// Erases the character before the cursor and leaves the cursor on it, also
// when the cursor stands at the start of a row that an entry wrapped into:
// a backspace there would not reach the previous row's last character.
void erase_back();
// "<prefix>: <system message>\n" on the error stream for the last failure,
// or for the failure whose error code was kept.
void report_error(const char* prefix);
void report_error(const char* prefix, int code);
