// What a key typed while a command runs sends to the command's terminal:
// the bytes a terminal would send for it (UTF-8 for the code page 437
// characters, the usual sequences for the cursor and editing keys, the
// calculator's typing keys as the line editor types them).
#pragma once

#include <string>

#include "platform/dos.h"

namespace dos::host {

// Appends the bytes for key `k` to `out`; nothing for a key that a
// terminal has no bytes for. `erase` is the terminal's erase character,
// which Backspace sends.
void command_input_for_key(key_code k, char erase, std::string& out);

}  // namespace dos::host
