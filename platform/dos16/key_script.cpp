/*
 * Turns the text of a key file into items, one for each call: keys, waits, screen marks and random
 * values. The position and the three mode flags live in the key_script object, so a call goes on
 * where the last one stopped, even inside a quoted string. Both overloads of next share that
 * state: an item taken through one is gone for the other.
 */
#include "platform/dos16/key_script.h"

#include <cstring>

#include "platform/pc_keys.h"

namespace dos16 {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 lies above both bases, so the one test digit >= base rejects stray characters as well as
    // a hex letter in a decimal number.
    return 99;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_word(const char* word, std::size_t length, const char* name) {
    return length == std::strlen(name) && std::memcmp(word, name, length) == 0;
}
}  // namespace

bool key_script::next(script_item& item) {
    item = script_item{};
    for (;;) {
        if (at >= size) return false;
        const char c = text[at];
        if (in_string) {
            ++at;
            if (c == '"') {
                in_string = false;
                continue;
            }
            item.code = dos::pc::key_for_char(static_cast<unsigned char>(c));
            return true;
        }
        if (c == '\n') in_random = false;
        if (c == '"') {
            in_string = true;
            ++at;
            continue;
        }
        // Stops at the newline, not past it, so that the next turn still sees it and ends a
        // "random" list.
        if (c == '#') {
            while (at < size && text[at] != '\n') ++at;
            continue;
        }
        if (is_blank(c)) {
            ++at;
            continue;
        }
        // A word: a directive, a key code in hexadecimal, or a number in
        // decimal after "wait" and "random".
        const char* word = text + at;
        while (at < size && !is_blank(text[at]) && text[at] != '"' && text[at] != '#') ++at;
        const std::size_t length = static_cast<std::size_t>(text + at - word);
        if (is_word(word, length, "random")) {
            in_random = true;
            continue;
        }
        if (is_word(word, length, "wait")) {
            in_wait = true;
            continue;
        }
        if (is_word(word, length, "screen")) {
            item.kind = script_item::screen;
            return true;
        }
        const bool decimal = in_random || in_wait;
        const int base = decimal ? 10 : 16;
        at = static_cast<std::size_t>(word - text);  // stays at a malformed word
        // Nine decimal digits (at most 999999999) cannot overflow the 32-bit value, and four hex
        // digits fit the 16-bit key code.
        if (length > (decimal ? 9u : 4u)) return false;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const int digit = hex_value(word[i]);
            if (digit >= base) return false;
            value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        }
        at += length;
        item.kind = in_random ? script_item::random_value : in_wait ? script_item::wait : script_item::key;
        item.number = value;
        item.code = static_cast<std::uint16_t>(value);
        // A wait takes one number, while in_random lasts to the end of its line.
        in_wait = false;
        return true;
    }
}

bool key_script::next(std::uint16_t& key) {
    script_item item;
    while (next(item))
        if (item.kind == script_item::key) {
            key = item.code;
            return true;
        }
    return false;
}

}  // namespace dos16
