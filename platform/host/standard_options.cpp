#include "platform/host/standard_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/emulated_pc.h"
#include "platform/host/system_clock.h"

#ifndef KAVRIL_VERSION
#error "KAVRIL_VERSION comes from the build (the project's version)"
#endif

namespace dos::host {
namespace {

// Whether any of the real machine would be had: its devices open for
// reading and writing, or its clock may be set.
bool real_hardware_reachable() {
    return ::access("/dev/port", R_OK | W_OK) == 0 || ::access("/dev/mem", R_OK | W_OK) == 0 || may_set_host_clock();
}

bool is_help(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }
bool is_version(const char* a) { return std::strcmp(a, "--version") == 0; }

// "--name" that is neither --help nor --version: no program takes such an
// argument, so it is a mistyped option rather than a file name.
const char* unknown_option(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a != nullptr && std::strncmp(a, "--", 2) == 0 && a[2] != '\0' && !is_help(a) && !is_version(a)) return a;
    }
    return nullptr;
}

}  // namespace

int answer_standard_option(int argc, char** argv) {
    if (const char* option = unknown_option(argc, argv); option != nullptr) {
        std::fprintf(stderr, "%s: unrecognized option '%s'\nTry '%s --help' for more information.\n",
                     about_program.name, option, about_program.name);
        return 2;
    }
    if (argc != 2 || argv[1] == nullptr) return -1;
    const char* option = argv[1];
    const bool help = is_help(option);
    if (!help && !is_version(option)) return -1;

    const bool kavril = std::strcmp(about_program.name, "kavril") == 0;
    if (help) {
        std::fputs(about_program.usage, stdout);
        if (kavril && real_hardware_asked())
            std::fputs(real_hardware_reachable()
                           ? "\nKAVRIL_REAL_HARDWARE=1 is set: this run uses the real ports, memory and\n"
                             "clock wherever the process may open them (as root).\n"
                           : "\nKAVRIL_REAL_HARDWARE=1 is set, but this process may open none of the real\n"
                             "ports, memory or clock (it is not root, or is denied them): this run uses\n"
                             "the emulated PC.\n",
                       stdout);
    } else if (kavril) {
        std::printf("kavril %s\n", KAVRIL_VERSION);
    } else {
        std::printf("%s (kavril) %s\n", about_program.name, KAVRIL_VERSION);
    }

    // A full disk or a closed pipe is a failure, not a silent success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error: %s\n", about_program.name, std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace dos::host
