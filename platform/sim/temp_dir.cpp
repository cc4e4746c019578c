/*
 * Creates a fresh directory under the system's temporary one and resolves the relative names given
 * to the other calls against its path, which stays empty when creation fails.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sim/sim.h"

namespace sim {

temp_dir::temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavril-sim-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name only after the call.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

temp_dir::~temp_dir() {
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string temp_dir::file(std::string_view relative) const { return path + "/" + std::string(relative); }

void temp_dir::write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path target = file(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string temp_dir::read(std::string_view relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool temp_dir::has(std::string_view relative) const { return std::filesystem::exists(file(relative)); }

}  // namespace sim
