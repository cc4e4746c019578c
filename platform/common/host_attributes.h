// What the DOS side sees of a host directory entry: attribute byte, packed
// time and date, and a 32-bit size.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace dos::host_attributes {

// True when the permission bits that apply to this process allow no write
// (checked apart from access(), which always says yes to root).
bool mode_denies_write(const struct stat& info);

// Directory, read-only, hidden (a name starting with a dot), archive
// (regular files), system (devices, pipes and sockets).
std::uint8_t attributes(const std::string& host_path, const std::string& host_name, const struct stat& info);

// The part of those that the kind of entry (st_mode's S_IFMT bits) and its
// name tell: all but read-only.
std::uint8_t kind_attributes(mode_t mode, const std::string& host_name);

// DOS packed time and date of a local time; before 1980 becomes
// 1980-01-01 00:00:00, after 2107 the last moment of 2107.
void pack_time(std::time_t when, std::uint16_t& time, std::uint16_t& date);

// 0 for directories, the size clamped to 32 bits otherwise.
std::uint32_t size_of(const struct stat& info);

}  // namespace dos::host_attributes
