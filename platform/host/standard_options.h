// The command-line conventions of terminal tools, kept apart from the DOS
// machine: `--help` and `--version` as the only argument, and a usage error
// for any other argument that looks like a long option.
#pragma once

namespace dos::host {

// When argv is exactly `name --help` (or -h) or `name --version`, prints the
// answer on standard output and returns the exit status (0, or 1 when the
// answer could not be written). An argument "--name" other than those two
// is reported on the error stream with exit status 2. Returns -1 for every
// other command line, which the program then gets as it stands.
int answer_standard_option(int argc, char** argv);

}  // namespace dos::host
