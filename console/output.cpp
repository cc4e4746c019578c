/*
 * Sends text to the console through dos::console_write, with the length always counted beforehand.
 * The plain string and character calls all end in put_bytes, while print formats into a buffer
 * first. after_line and erase_back read the cursor position, because a full row wraps without a
 * line end. Error reports go to the error stream and are flushed at once.
 */
#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"

void print(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length excludes the terminator: 255 characters still fit in small, 256 take the heap
    // block.
    if (static_cast<std::size_t>(length) < sizeof small) {
        dos::console_write(dos::stream::out, small, static_cast<std::size_t>(length));
    } else if (auto* big = static_cast<char*>(dos::zalloc(static_cast<std::size_t>(length) + 1))) {
        std::vsnprintf(big, static_cast<std::size_t>(length) + 1, format, again);
        dos::console_write(dos::stream::out, big, static_cast<std::size_t>(length));
        dos::zfree(big);
    } else {
        dos::console_write(dos::stream::out, small, sizeof small - 1);  // what fits, rather than nothing
    }
    va_end(again);
}

void put_bytes(const char* bytes, std::size_t count) { dos::console_write(dos::stream::out, bytes, count); }

void put_text(const char* text) { put_bytes(text, std::strlen(text)); }

void put_line(const char* text) {
    put_text(text);
    put_char('\n');
}

void put_char(char c) { put_bytes(&c, 1); }

const char* after_line(const char* text) {
    return text[0] == '\n' && dos::read_text_info().curx == 1 ? text + 1 : text;
}

void erase_back() {
    const dos::text_info info = dos::read_text_info();
    if (info.curx > 1 || info.cury == 1) {
        put_text("\b \b");
        return;
    }
    const int last_column = info.winright - info.winleft + 1;
    dos::go_to(last_column, info.cury - 1);
    // Writing in the last column moves the cursor on, so it is placed there again afterwards.
    put_char(' ');
    dos::go_to(last_column, info.cury - 1);
}

// The code is fetched before anything is written, so the output cannot change it.
void report_error(const char* prefix) { report_error(prefix, dos::error_code()); }

void report_error(const char* prefix, int code) {
    const char* message = dos::error_message(code);
    dos::console_write(dos::stream::err, prefix, std::strlen(prefix));
    dos::console_write(dos::stream::err, ": ", 2);
    dos::console_write(dos::stream::err, message, std::strlen(message));
    dos::console_write(dos::stream::err, "\n", 1);
    dos::console_flush();
}
