// The new files of rewrites beside the file they replace: their names, and
// the removal of those that killed runs left behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos::rewrite_leftovers {

// ".NAME.new-XXXXXXXX", with eight hex digits not likely to be in use.
std::string temporary_name(const std::string& file_name);

// Removes from the directory open as `dir_fd` the new files that rewrites
// of `file_name` left when they were killed: entries named as
// temporary_name() makes them, regular files with one name, owned by this
// user or by `file_owner` (a new file takes the original's owner), and not
// locked by a rewrite still running (each holds an flock on its new file).
// Nothing else is ever removed.
void remove_left_over(int dir_fd, const std::string& file_name, uid_t file_owner);

}  // namespace dos::rewrite_leftovers
