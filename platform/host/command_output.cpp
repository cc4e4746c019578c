/*
 * Decodes UTF-8 byte by byte and keeps the open character's value, its smallest legal value and
 * the number of bytes still owed between calls, so finish must follow the last feed.
 */
#include "command_output.h"

#include "platform/common/glyphs.h"

namespace dos::host {

void utf8_to_cp437::emit(std::string& out) {
    // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, and becomes "?".
    const bool valid = code_point_ >= minimum_ && code_point_ <= 0x10FFFF &&
                       !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
    const int byte = valid ? cp437_byte_for(code_point_) : -1;
    out += byte < 0 ? '?' : static_cast<char>(byte);
}

void utf8_to_cp437::feed(const char* bytes, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed_ > 0) {
            if ((b & 0xC0) == 0x80) {
                // Six bits per byte: E2 82 AC goes 0x02, 0x82, 0x20AC.
                code_point_ = code_point_ << 6 | (b & 0x3F);
                if (--needed_ == 0) emit(out);
                continue;
            }
            out += '?';  // a sequence cut short; this byte starts afresh
            needed_ = 0;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b & 0xE0) == 0xC0) {
            code_point_ = b & 0x1F;
            minimum_ = 0x80;
            needed_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
            code_point_ = b & 0x0F;
            minimum_ = 0x800;
            needed_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
            code_point_ = b & 0x07;
            minimum_ = 0x10000;
            needed_ = 3;
        } else {
            // A continuation byte with nothing open, or a lead from 0xF8 up.
            out += '?';
        }
    }
}

void utf8_to_cp437::finish(std::string& out) {
    if (needed_ > 0) out += '?';
    needed_ = 0;
}

}  // namespace dos::host
