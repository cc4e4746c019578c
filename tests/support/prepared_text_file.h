// Builds prepared text files for tests, the way the builder lays them out.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The prepared file holding `texts` as texts 0, 1, 2, ...
std::string prepared_text_file(const std::vector<std::string>& texts);

// kavril's texts: `count` empty texts with the given ones filled in.
std::vector<std::string> texts_with(std::size_t count, const std::vector<std::pair<int, std::string>>& filled);

}  // namespace test_support
