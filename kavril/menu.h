// kavril's paged menu window.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Lays out a menu text (items each followed by 0xFF) as `rows` rows of 20
// bytes and shows them; returns the key the window was left with.
dos::key_code show_menu(std::int16_t rows, const char* text);

// Shows `rows` rows of `width` bytes from `data` (a zalloc block, which it
// frees), `lines` per screen from byte offset `start`, scrolling with Up and
// Down; returns the first other key.
dos::key_code display_box(char* data, std::int16_t width, std::int16_t rows, std::int16_t lines, std::int16_t start);
