// What the number code favours: speed on hosts, whose processors multiply
// 64 x 64 bits in one instruction, and bytes in the 16-bit DOS build, whose
// code has a budget of its own (KAVRIL.COM). KAVRIL_SMALL_NUMBERS builds
// the DOS form on a host, so that its tests run there too.
#pragma once

#if defined(__SIZEOF_INT128__) && !defined(KAVRIL_SMALL_NUMBERS)
inline constexpr bool small_code = false;
#else
inline constexpr bool small_code = true;
#endif

// The hottest steps (the curve arithmetic) are inlined on hosts, so that
// the processor overlaps them; the 16-bit build keeps one copy of each of
// them and of the shared steps (modular arithmetic, greatest common
// divisor), which hosts inline as the compiler sees fit.
#if defined(__SIZEOF_INT128__) && !defined(KAVRIL_SMALL_NUMBERS)
#define NUMBERS_HOT [[gnu::always_inline]] inline
#define NUMBERS_STEP inline
#else
#define NUMBERS_HOT [[gnu::noinline]] inline
#define NUMBERS_STEP [[gnu::noinline]] inline
#endif
