// A key wait that says which keys it takes.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Shows text `hint` at the cursor (it may start with a line end), waits for
// any key, then blanks the hint again and puts the cursor back where it
// stood, so that what follows writes over it. Returns the key.
dos::key_code anykey_with_hint(std::uint16_t hint);
