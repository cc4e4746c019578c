#include "platform/dos16/key_script.h"

#include "platform/pc_keys.h"

namespace dos16 {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool key_script::next(std::uint16_t& key) {
    for (;;) {
        if (at >= size) return false;
        const char c = text[at];
        if (in_string) {
            ++at;
            if (c == '"') {
                in_string = false;
                continue;
            }
            key = dos::pc::key_for_char(static_cast<unsigned char>(c));
            return true;
        }
        if (c == '"') {
            in_string = true;
            ++at;
            continue;
        }
        if (c == '#') {
            while (at < size && text[at] != '\n') ++at;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
            continue;
        }
        std::uint32_t value = 0;
        int digits = 0;
        for (; at < size && hex_value(text[at]) >= 0; ++at, ++digits) value = value * 16 + static_cast<std::uint32_t>(hex_value(text[at]));
        if (digits == 0 || digits > 4) return false;
        key = static_cast<std::uint16_t>(value);
        return true;
    }
}

}  // namespace dos16
