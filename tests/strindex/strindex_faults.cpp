// strindex on the host, with a signal raised at a chosen file write:
// STRINDEX_SIGNAL_AT_WRITE="signal:writes" lets `writes` writes go through,
// then raises `signal` just before the next one.
#include <cstdio>
#include <cstdlib>

#include "platform/common/files.h"
#include "strindex/strindex.h"

int program_main(int argc, char** argv) {
    if (const char* spec = std::getenv("STRINDEX_SIGNAL_AT_WRITE")) {
        int signal = 0;
        long long writes = -1;
        if (std::sscanf(spec, "%d:%lld", &signal, &writes) == 2) {
            dos::faults::signal_at_write = signal;
            dos::faults::writes_before_signal = writes;
        }
    }
    return strindex_main(argc, argv);
}
