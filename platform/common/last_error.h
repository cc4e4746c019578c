// The errno-style code of the last failed platform service, kept apart from
// errno so that the console's own calls in between cannot overwrite it.
#pragma once

namespace dos::detail {

// A code of our own beside errno's: a path that names something other than
// a regular file (a FIFO, a device, a socket), which is never opened as a
// file, since reading it may wait forever.
inline constexpr int not_regular_file = 0x10001;
// The end of a search that has found files (DOS's error 18): the files
// were there, so "No such file or directory" would mislead.
inline constexpr int no_more_files = 0x10002;
// A rewrite given up because the file's name came to stand for another
// file meanwhile (moved away, a link or another file put in its place).
inline constexpr int file_replaced = 0x10003;

// Records `code` as the last failure; returns -1, what failing services return.
int fail(int code);

}  // namespace dos::detail
