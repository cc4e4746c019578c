// A key wait that says which keys it takes.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Shows text `hint` at the cursor, waits for any key, then blanks the hint
// again so that what follows writes where it stood. Returns the key.
dos::key_code anykey_with_hint(std::uint16_t hint);
