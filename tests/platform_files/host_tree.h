// A temporary host directory for tests of the file services, removed with
// everything in it afterwards, and a guard that restores the current
// directory.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace test_files {

// Creates a uniquely named directory under the system's temporary path, lets tests fill and
// inspect it through paths relative to its root, and removes it on destruction. A separate guard
// switches the current directory and puts the old one back when its scope ends.
struct host_tree {
    std::string root;  // with symbolic links resolved, as the drive map keeps it

    host_tree() {
        // mkdtemp replaces the six X characters in place, so the string must be writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "kavril-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root = std::filesystem::canonical(pattern).string();
    }
    ~host_tree() {
        std::error_code ignored;
        // Removing entries needs write and search permission on the root, which a test may have
        // taken away.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would remove the directory while the first object still uses it.
    host_tree(const host_tree&) = delete;
    host_tree& operator=(const host_tree&) = delete;

    std::string path(std::string_view relative) const { return root + "/" + std::string(relative); }
    // Creates missing parent directories. The temporary stream closes at the end of its statement,
    // before chmod, which sets the exact mode whatever the umask.
    void write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
        const std::filesystem::path target = path(relative);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ::chmod(target.c_str(), mode);
    }
    void make_dir(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }
    // A missing file reads as an empty string, just like an empty one.
    std::string read(std::string_view relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Follows symbolic links, so a dangling link counts as absent.
    bool has(std::string_view relative) const { return std::filesystem::exists(path(relative)); }
    // Counts the top level only, dot files included.
    std::size_t entry_count() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root)) ++n;
        return n;
    }
};

struct cwd_guard {
    std::string saved;
    explicit cwd_guard(const std::string& dir) {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) != nullptr) saved = buffer;
        (void)!::chdir(dir.c_str());
    }
    ~cwd_guard() { (void)!::chdir(saved.c_str()); }
    cwd_guard(const cwd_guard&) = delete;
    cwd_guard& operator=(const cwd_guard&) = delete;
};

}  // namespace test_files
