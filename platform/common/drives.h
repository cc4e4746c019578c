// Drive letters mapped to host directories, and DOS paths translated to
// host paths. Shared by both backends: the host maps C: to "/" (plus drives
// from the environment), the simulated machine maps its drives into a
// temporary directory.
#pragma once

#include <cstddef>
#include <string>

namespace dos::drives {

constexpr std::size_t max_host_path = 4096;

// Maps `letter` (A-Z, either case) to the host directory `host_root`; an
// empty root removes the drive.
void set(char letter, const std::string& host_root);
void clear_all();
// C: is "/" unless KAVRIL_DRIVE_C says otherwise; KAVRIL_DRIVE_A ..
// KAVRIL_DRIVE_Z add or replace drives.
void configure_from_environment();
bool exists(char letter);

// Translates a DOS path into the host path of an existing entry. The drive
// is optional; "\" and "/" both separate parts; "." and ".." are taken by
// their meaning but never climb above the drive's root. A relative path
// starts at the host's current directory (for another drive than the one
// holding it: at that drive's root), a path starting with a separator at
// the root of the current drive. Each part reaches one entry whichever
// case it is typed in (see short_names::lookup). A part that does not
// exist is kept as written, so that a file can be created. Returns false
// (error code set) when the drive is not mapped (ENODEV) or the result
// would not fit max_host_path (ENAMETOOLONG).
bool to_host(const char* dos_path, std::string& host_path);
// The same, telling also whether the result is the root of its drive (where
// a directory search has no "." and ".." entries).
bool to_host(const char* dos_path, std::string& host_path, bool& is_drive_root);

// The DOS name of a host path: the drive with the longest root that holds
// it, then each part joined by backslashes. Parts keep their host names (an
// 8.3 alias only for a name holding a backslash, a colon or a control byte,
// or for a name that typed as it is reaches another one of its case variants),
// so that the path leads to the same file whatever else its directories
// come to hold. False (error code set) when no drive holds it or it does
// not fit `size` bytes.
bool to_dos(const std::string& host_path, char* dos_path, std::size_t size);

}  // namespace dos::drives

namespace dos::faults {
// Bytes that file writes may still store before they fail (-1: no limit).
// Only the simulated machine sets it, to show what a full disk does.
extern long long write_budget;
}  // namespace dos::faults
