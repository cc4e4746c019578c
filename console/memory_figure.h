// A count of bytes as a person reads it: bytes up to a megabyte, then MiB,
// then GiB, so that a host with gigabytes free shows a figure that reads
// true ("614389 B", "1.2 MiB", "512 MiB", "22.1 GiB", "180 GiB").
#pragma once

#include <cstddef>
#include <cstdint>

// Longest figure with its terminator.
inline constexpr std::size_t memory_figure_size = 24;

// Writes the figure into `out` (at least memory_figure_size bytes); returns `out`.
char* memory_figure(std::uint64_t bytes, char* out);

// Prints the allocator's free memory and " free": a DOS-sized figure as the
// plain count of bytes DOS would show ("614389 free"), a bigger one with
// its unit ("22.1 GiB free").
void print_free_memory();
