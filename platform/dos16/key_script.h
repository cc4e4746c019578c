// The key files of the DOS test mode, read alike by the DOS backend and by
// the host tool that runs the same file on the simulated machine.
//
//   # a comment, to the end of the line
//   0A39            a key code in hexadecimal
//   "255"           the keys that type these characters on a PC keyboard
//
// Codes and strings are separated by blanks or line ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos16 {

struct key_script {
    const char* text = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool in_string = false;

    // The next key; false at the end of the file or at a malformed item.
    bool next(std::uint16_t& key);
};

}  // namespace dos16
