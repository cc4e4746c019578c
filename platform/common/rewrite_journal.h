// The journal of a rewrite in place: the original bytes of a file that is
// being written over, safely on disk before its first byte changes, so that
// a rewrite that was killed can be undone by whichever of the programs next
// opens the file.
//
// A journal lies beside the file, as ".NAME.kavril-journal", where its
// directory may be written, else in the temporary directory ($TMPDIR, or
// /tmp) as ".kavril-journal-DEV-INO" after the file's identity. It records
// that identity, the original's length and a checksum, and is trusted only
// when all of them agree; it is locked (flock) by the rewrite that made it
// for as long as that rewrite runs. The commit point is the journal marked
// done: from then on the new bytes stand, and a journal left is only
// removed.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace dos::rewrite_journal {

// Reads all of the file open as `fd`, from its start; false (errno set)
// when a read fails.
bool read_whole(int fd, std::vector<unsigned char>& bytes);

// Writes, syncs and locks the journal of the file `real_path` (`file` its
// identity) holding `original`. Returns its descriptor with its path in
// `path`, or -1 with errno set (nothing then left behind).
int write(const std::string& real_path, const struct stat& file, const std::vector<unsigned char>& original,
          std::string& path);

// The commit point: the new bytes, already synced, stand from now on.
bool mark_done(int journal);

// Removes the journal at `path` (open as `journal`, closed here) once the
// rewrite is over either way. Async-signal-safe.
void remove(int journal, const char* path);

// The file `real_path`, open as `fd` (`info` its identity), after a
// rewrite in place that did not finish: its original is put back and the
// journal removed. Journals of rewrites still running, journals of other
// files and files that are no journals of this user are left alone.
void recover(int fd, const std::string& real_path, const struct stat& info);

}  // namespace dos::rewrite_journal
