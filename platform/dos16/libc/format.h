// The formatter behind the DOS build's snprintf and vsnprintf, written so
// that the host can compile it too and hold it against its own C library.
//
// Conversions: d i u x X o c s % with the flags - + space # 0, widths and
// precisions (digits or *), the length modifiers hh h l ll L z j t; and
// f F e E g G for doubles and (with L) long doubles, rounded exactly as the
// C library rounds them (exact value, ties to even). Long doubles above
// about 1e960 or below about 1e-380 are scaled first, so their digits past
// the 18th are not exact. %n is ignored; %p prints as %#x; anything else is
// copied as it stands.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace dos16::libc {

// As vsnprintf: writes at most size - 1 characters and a NUL (when size >
// 0) and returns the length of the whole result.
int format(char* out, std::size_t size, const char* format, va_list args);

// 64-bit division by a nonzero 32-bit divisor: the quotient replaces
// `value`, the remainder is returned. No 64-bit division helper is needed.
std::uint32_t divide_small(std::uint64_t& value, std::uint32_t divisor);

}  // namespace dos16::libc
