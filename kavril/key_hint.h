// A key wait that says which keys it takes.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Shows text `hint` at the cursor (it may start with a line end), waits for
// any key, then blanks the hint again and puts the cursor back where it
// stood, so that what follows writes over it. Returns the key. With
// `follows_line` the hint comes right after a line without its line end,
// and is printed as after_line() gives it.
dos::key_code anykey_with_hint(std::uint16_t hint, bool follows_line = false);
