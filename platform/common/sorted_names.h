// The names of a host directory in sorted byte order, held front-coded.
//
// A directory of half a million long names would take tens of megabytes
// as strings. Here the names are read in chunks; each chunk is sorted and
// stored as runs of (bytes shared with the previous name, the rest), which
// for names alike (numbered files, dated photos) is a few bytes a name. The
// runs are then merged, as often as a caller wants to walk the names.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dos::sorted_names {

class directory_names {
public:
    // Reads every entry of `host_dir` except "." and "..", calling
    // seen(name, context) for each as it is read (in the listing's order)
    // when `seen` is given. False (errno set) when the directory cannot be
    // read.
    using seen_visitor = void (*)(std::string_view name, void* context);
    bool read(const char* host_dir, seen_visitor seen = nullptr, void* context = nullptr);

    std::uint32_t size() const { return count_; }

    // Calls visit(name, type) for every name in ascending byte order, where
    // type is the entry's kind as the listing gave it (dirent's d_type).
    template <typename F>
    void for_each(F&& visit) const {
        merge walk(runs_, shared_);
        std::string_view name;
        std::uint8_t type = 0;
        while (walk.next(name, type)) visit(name, type);
    }

private:
    struct run {
        std::vector<std::uint8_t> bytes;  // per name: shared length, rest length, rest, type
    };
    // The runs merged: each run's current name, the smallest one first.
    class merge {
    public:
        merge(const std::vector<run>& runs, std::uint32_t shared);
        bool next(std::string_view& name, std::uint8_t& type);

    private:
        struct cursor {
            const std::uint8_t* at;
            const std::uint8_t* end;
            std::uint8_t length;
            std::uint8_t type;
            std::uint32_t common;  // the bytes every name shares: the key starts after them
            std::uint64_t key;  // the 8 bytes after the shared ones, big-endian, zero past the end
            char name[256];
            bool advance();
            std::string_view view() const { return {name, length}; }
        };
        std::vector<cursor> cursors_;
        std::vector<cursor*> heap_;
        cursor* current_ = nullptr;  // the last name handed out, advanced on the next call
    };

    std::vector<run> runs_;
    std::uint32_t count_ = 0;
    std::uint32_t shared_ = 0;  // the bytes every name begins with alike
};

}  // namespace dos::sorted_names
