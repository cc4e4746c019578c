// The key files of the DOS test mode, read alike by the DOS backend and by
// the host tool that runs the same file on the simulated machine.
//
//   # a comment, to the end of the line
//   0A39            a key code in hexadecimal
//   "255"           the keys that type these characters on a PC keyboard
//   wait 40         the next key comes only after the program has looked
//                   40 times for a key and found none (a count that both
//                   machines repeat exactly, unlike a time); each look
//                   lasts a millisecond, and at a blocking wait for the
//                   key the looks still to come pass as milliseconds
//   screen          the screen as it is when the next key comes (or, after
//                   a wait, when the wait is over) is kept in the dump
//   random 0 16384  the numbers the random generator gives, in turn (each
//                   taken modulo its limit), starting over after the last;
//                   decimal, 0 to 65535, to the end of the line, at most
//                   64 of them, for the whole run wherever they stand
//
// Items are separated by blanks or line ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos16 {

struct script_item {
    enum kind_t : std::uint8_t { key, wait, screen, random_value } kind = key;
    std::uint16_t code = 0;    // key
    std::uint32_t number = 0;  // wait: the looks; random_value: the value
};

struct key_script {
    const char* text = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool in_string = false;
    bool in_random = false;  // between "random" and the end of its line
    bool in_wait = false;    // right after "wait"

    // The next item; false at the end of the file or at a malformed item.
    bool next(script_item& item);
    // The next key, the other items skipped.
    bool next(std::uint16_t& key);
};

}  // namespace dos16
