// Ctrl-C as a key: the BIOS keyboard service that the programs read gives
// it as the key 0x2E03 already, so there is nothing to switch.
#include "platform/dos.h"

namespace dos {

void ctrl_c_as_key(bool) {}

}  // namespace dos
