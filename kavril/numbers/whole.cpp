/*
 * Prints sign and magnitude separately into the caller's buffer.
 */
#include "kavril/numbers/whole.h"

#include <cstdio>

namespace numbers {

char* decimal_text(whole w, char (&out)[decimal_size]) {
    // The cast matches %llu whatever type uint64_t is.
    std::snprintf(out, decimal_size, "%s%llu", w.negative ? "-" : "", static_cast<unsigned long long>(w.magnitude));
    return out;
}

}  // namespace numbers
