// kavril: start, command line and main menu.
#pragma once

// The range of drives that explorer scans: a copy of text 1.
extern char drive_range[3];

// The start: screen test, hidden cursor, text file, drive range, splash.
void kavril_start(int argc, char** argv);
// The start, then the main menu until a cancel key ends the program.
int kavril_main(int argc, char** argv);
