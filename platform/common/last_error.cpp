/*
 * Holds the last failure code in one variable that fail() sets and nothing here clears, and words
 * the codes of our own before leaving the rest to strerror().
 */
#include "last_error.h"

#include <cstring>

#include "platform/dos.h"

namespace dos {
namespace {
int last_error = 0;
}  // namespace

int detail::fail(int code) {
    last_error = code;
    return -1;
}

int error_code() { return last_error; }

const char* error_message(int code) {
    if (code == detail::not_regular_file) return "Not a regular file";
    if (code == detail::no_more_files) return "No more files";
    if (code == detail::file_replaced) return "The name stands for another file now";
    return std::strerror(code);
}

}  // namespace dos
