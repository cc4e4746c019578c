// A whole file's bytes, for tests that compare or parse what a tool wrote.
#pragma once

#include <string>

namespace test_support {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace test_support
