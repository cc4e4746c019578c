// 64-bit division for the DOS build: the compiler calls these helpers for
// every 64-bit / and % (the host's 32-bit helpers do not run in 16-bit
// mode). Written so that the host can test them too.
#pragma once

#include <cstdint>

namespace dos16::libc {

// Quotient of n / d, remainder in `rest`; d must not be 0.
std::uint64_t divide_unsigned(std::uint64_t n, std::uint64_t d, std::uint64_t& rest);
// C's truncating division: the remainder has the sign of n.
std::int64_t divide_signed(std::int64_t n, std::int64_t d, std::int64_t& rest);

}  // namespace dos16::libc
