// The memory tool's parts, one file each: the dump view (memory_view.cpp),
// the address dialogue and the write (memory_address.cpp), the search and
// replace (memory_search.cpp, over the scan of memory_scan.h), and the tool
// menu with its view and write commands (memory_ops.cpp).
//
// Addresses are doubles, since a linear address exceeds 16 bits; memory is
// read and written with the segment taken modulo 65536.
#pragma once

#include <cstdint>

// The place a command starts from and moves to: 0:0 on entry to the tool.
struct memory_address {
    double segment = 0;
    double offset = 0;
};

// offset = x mod 16 (in 0 to 15), segment = floor(x / 16).
memory_address normalise(double linear);

// A 16-bit part of an address: the value modulo 65536.
std::uint16_t word_of(double value);

std::uint8_t read_byte(double segment, double offset);

// The dump view: lines of `length` translated bytes from segment:offset,
// written at column, row (the screen cleared first when `clear` is 1), with
// the last byte's address and value on row 8. Returns the linear address
// of the last byte of the line shown when it was left.
double memory_view(double segment, double offset, int length, int clear, int column, int row);

// Asks for a segment and an offset on row 8 (hexadecimal on the calculator,
// decimal on a PC), stores them normalised and returns the linear address.
// ERROR is 1 when either input was cancelled (a cancelled one counts as 0).
double read_address(double& segment, double& offset);

// Copies `count` bytes to segment:offset on, the offset advancing within
// the segment. Returns count.
double write_memory(const char* data, int count, double segment, double offset);

// F2: the search and replace dialogue and scan; moves `current` to each match.
void search_memory(memory_address& current);
