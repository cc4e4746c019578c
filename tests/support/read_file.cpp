/*
 * Collects a file's bytes in blocks of up to 4096; a file that cannot be opened gives the same
 * result as an empty one.
 */
#include "read_file.h"

#include <cstdio>

namespace test_support {

std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

}  // namespace test_support
