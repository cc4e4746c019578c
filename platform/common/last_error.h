// The errno-style code of the last failed platform service, kept apart from
// errno so that the console's own calls in between cannot overwrite it.
#pragma once

namespace dos::detail {

// Records `code` as the last failure; returns -1, what failing services return.
int fail(int code);

}  // namespace dos::detail
