// strindex: turns a raw text file (texts between "@" and "$") into the
// prepared layout that kavril reads, rewriting the same file.
#pragma once

// The whole program: banner, command line, prepare_text. Returns the exit
// status.
int strindex_main(int argc, char** argv);

// Prepares `dat_file`, which lies in the directory of `launchpath` (the
// program's own path). Returns the exit status of a run that got as far as
// the rewrite: 0 when the file was rewritten, read back and listed, 1 when
// the rewrite or the read-back failed. Every other failure ends the program.
int prepare_text(const char* launchpath, const char* dat_file);
