// The emulated PC of this host: whether the real one was asked for instead,
// and the emulated one's connection to the console's screen and keys and to
// the host's clocks.
#pragma once

#include "platform/dos.h"

namespace dos::host {

// KAVRIL_REAL_HARDWARE=1 without KAVRIL_EMULATE_HARDWARE=1: the real ports,
// memory and clock, wherever the process may have them. Otherwise, for every
// user (root included), the emulated PC.
bool real_hardware_asked();
// Whether DOS's date and time are the host's own clock (decided at the first use).
bool host_clock_in_use();
// Connects the emulated PC to its live sources (once; later calls do nothing).
void connect_emulated_pc();
// The host's own local date and time, which the emulated PC's clock runs from.
void wall_clock(date& d, time& t);

}  // namespace dos::host
