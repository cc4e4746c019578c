/*
 * Reads the window's right edge afresh on each call; 21 gives 1, anything else 0.
 */
#include "console/screen_query.h"

#include "platform/dos.h"

std::int16_t testifcasio() { return dos::read_text_info().winright == 21 ? 1 : 0; }
