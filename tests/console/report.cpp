/*
 * Sends a scenario's result to the error stream and turns captured bytes into text that a test can
 * compare.
 */
#include "report.h"

#include <cstdarg>
#include <cstdio>

#include "platform/dos.h"

void report(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the untruncated length, so a longer line is cut to the 511 characters the
    // buffer holds.
    if (n > 0) dos::console_write(dos::stream::err, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
}

std::string visible(const char* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped too, as \x5C, so a literal one cannot pass for an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
