// A command's output as the console shows it: UTF-8 in, code page 437 out,
// "?" for what code page 437 has no glyph for and for broken sequences.
// Fed in pieces, as the output arrives; a sequence may span two pieces.
#pragma once

#include <cstddef>
#include <string>

namespace dos::host {

class utf8_to_cp437 {
public:
    void feed(const char* bytes, std::size_t count, std::string& out);
    // Ends the stream: an unfinished sequence becomes "?".
    void finish(std::string& out);

private:
    void emit(std::string& out);
    char32_t code_point_ = 0;
    char32_t minimum_ = 0;
    int needed_ = 0;
};

}  // namespace dos::host
