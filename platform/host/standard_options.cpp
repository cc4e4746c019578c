/*
 * Compares a lone argument with three fixed spellings, prints the usage text or a version line
 * through stdio, then flushes so that a failed write still shows in the returned status.
 */
#include "platform/host/standard_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"

#ifndef KAVRIL_VERSION
#error "KAVRIL_VERSION comes from the build (the project's version)"
#endif

namespace dos::host {

int answer_standard_option(int argc, char** argv) {
    if (argc != 2 || argv[1] == nullptr) return -1;
    const char* option = argv[1];
    const bool help = std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0;
    const bool version = std::strcmp(option, "--version") == 0;
    if (!help && !version) return -1;

    // Exactly one of the two flags is set here, so "not help" means version; the name check keeps
    // the program kavril from printing "kavril (kavril)".
    if (help)
        std::fputs(about_program.usage, stdout);
    else if (std::strcmp(about_program.name, "kavril") == 0)
        std::printf("kavril %s\n", KAVRIL_VERSION);
    else
        std::printf("%s (kavril) %s\n", about_program.name, KAVRIL_VERSION);

    // A full disk or a closed pipe is a failure, not a silent success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error: %s\n", about_program.name, std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace dos::host
