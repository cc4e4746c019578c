// The zero-filling allocator behind dos::zalloc. The simulated machine
// gives it a limit, like DOS's conventional memory; the host has none of
// its own and reports what the system has available.
#pragma once

#include <cstdint>

namespace dos::memory {

void set_limit(std::uint64_t bytes);
std::uint32_t in_use();

}  // namespace dos::memory
