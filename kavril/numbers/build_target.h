// What the number code favours: speed on hosts, whose processors multiply
// 64 x 64 bits in one instruction, and bytes in the 16-bit DOS build, whose
// code has a budget of its own (KAVRIL.COM).
#pragma once

#if defined(__SIZEOF_INT128__)
inline constexpr bool small_code = false;
#else
inline constexpr bool small_code = true;
#endif
