// A directory's 8.3 names as the host gave them when every name was held as
// a string and sorted at once: the reference for the lean naming.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/common/short_names.h"

namespace reference_short_names {

bool is_valid(std::string_view name);

// Every entry of `host_dir` except "." and "..", sorted by 8.3 name.
bool list(const std::string& host_dir, std::vector<dos::short_names::entry>& entries);

}  // namespace reference_short_names
