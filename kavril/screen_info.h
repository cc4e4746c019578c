// kavril's screen query.
#pragma once

#include <cstdint>

// Clears the screen and reads the text window; when `show` is nonzero,
// shows what was read (texts 30 and 38). Returns the window's right edge.
std::int16_t screen_info(std::int16_t show);
