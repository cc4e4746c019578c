// The command-line conventions of terminal tools, kept apart from the DOS
// machine: `--help` and `--version` as the only argument.
#pragma once

namespace dos::host {

// When argv is exactly `name --help` (or -h) or `name --version`, prints the
// answer on standard output and returns the exit status (0, or 1 when the
// answer could not be written). Returns -1 for every other command line,
// which the program then gets as it stands.
int answer_standard_option(int argc, char** argv);

}  // namespace dos::host
