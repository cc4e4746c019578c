// The emulated PC of this host: whether it was asked for, and its
// connection to the console's screen and keys and to the host's clocks.
#pragma once

#include "platform/dos.h"

namespace dos::host {

// KAVRIL_EMULATE_HARDWARE=1: the emulated PC, even where the real one could be reached.
bool emulation_forced();
// Connects the emulated PC to its live sources (once; later calls do nothing).
void connect_emulated_pc();
// The host's own local date and time, which the emulated PC's clock runs from.
void wall_clock(date& d, time& t);

}  // namespace dos::host
