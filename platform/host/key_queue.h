// A read-only look at the host keyboard's queue of decoded keys, for the
// emulated PC's keyboard controller and BIOS keyboard buffer.
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace dos::host {

// Copies up to `max` queued keys, oldest first; returns how many were copied.
// Input not yet decoded is not looked at (dos::key_waiting() takes it in).
std::size_t queued_keys(key_code* out, std::size_t max);
// The newest key decoded, still queued or already read; 0 before any.
key_code newest_key();

}  // namespace dos::host
