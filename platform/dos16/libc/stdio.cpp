// snprintf and vsnprintf for the DOS build: the formatter of format.h.
#include <cstdarg>
#include <cstddef>

#include "platform/dos16/libc/format.h"

extern "C" {

int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    return dos16::libc::format(out, size, format, args);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = dos16::libc::format(out, size, format, args);
    // The list is ended only after the formatter has consumed it; in vsnprintf that stays the
    // caller's job.
    va_end(args);
    return n;
}

int sprintf(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Half the range of size_t stands in for no limit, so the caller must provide room for the
    // whole text.
    const int n = dos16::libc::format(out, static_cast<std::size_t>(-1) >> 1, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
