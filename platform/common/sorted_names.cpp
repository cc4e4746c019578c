/*
 * Reads a host directory into sorted, front-coded runs and merges them back into one ascending
 * walk. read() collects names in an arena; when a chunk is full it sorts them, codes each against
 * the one before and stores the bytes as a run. A merge keeps one cursor per run, which rebuilds
 * its current name in place, and a heap picks the smallest. The coder in read() and the decoder in
 * advance() must agree on the record layout.
 */
#include "sorted_names.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dos::sorted_names {
namespace {

// A chunk is sorted and coded once this many names or bytes are read, so
// that what is held as plain names stays small whatever the directory.
constexpr std::size_t chunk_names = 16384;
constexpr std::size_t chunk_bytes = 1 << 20;

// The text points into read()'s arena, so it holds only until the flush that clears it.
struct chunk_name {
    const char* text;
    std::uint8_t length;
    std::uint8_t type;
    std::string_view view() const { return {text, length}; }
};

}  // namespace

bool directory_names::read(const char* host_dir) {
    runs_.clear();
    count_ = 0;
    DIR* dir = ::opendir(host_dir);
    if (dir == nullptr) return false;
    std::vector<char> arena;
    arena.reserve(chunk_bytes);
    std::vector<chunk_name> chunk;
    chunk.reserve(chunk_names);
    std::vector<std::uint8_t> coded;
    const auto flush = [&] {
        std::sort(chunk.begin(), chunk.end(),
                  [](const chunk_name& a, const chunk_name& b) { return a.view() < b.view(); });
        coded.clear();
        // Starts empty for each run, so a run's first name is stored whole and the run decodes on
        // its own.
        std::string_view previous;
        for (const chunk_name& c : chunk) {
            const std::string_view name = c.view();
            const std::size_t limit = std::min(previous.size(), name.size());
            // After "img001.jpg", "img002.jpg" shares 5 bytes and is stored as 5, 5, "2.jpg" and
            // the type: 8 bytes.
            std::size_t shared = 0;
            while (shared < limit && previous[shared] == name[shared]) ++shared;
            coded.push_back(static_cast<std::uint8_t>(shared));
            coded.push_back(static_cast<std::uint8_t>(name.size() - shared));
            coded.insert(coded.end(), name.begin() + static_cast<std::ptrdiff_t>(shared), name.end());
            coded.push_back(c.type);
            previous = name;
        }
        runs_.push_back({std::vector<std::uint8_t>(coded.begin(), coded.end())});
        chunk.clear();
        arena.clear();
    };
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::size_t length = std::strlen(d->d_name);
        if ((length == 1 && d->d_name[0] == '.') || (length == 2 && d->d_name[0] == '.' && d->d_name[1] == '.'))
            continue;
        if (length > 255) continue;  // no host file system gives such a name
        if (chunk.size() == chunk_names || arena.size() + length > chunk_bytes) flush();
        // The arena never grows past what was reserved, so earlier names stay put.
        const std::size_t at = arena.size();
        arena.insert(arena.end(), d->d_name, d->d_name + length);
        chunk.push_back({arena.data() + at, static_cast<std::uint8_t>(length), d->d_type});
        ++count_;
    }
    // Saved first, since closedir may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        runs_.clear();
        count_ = 0;
        errno = error;
        return false;
    }
    if (!chunk.empty()) flush();
    return true;
}

bool directory_names::merge::cursor::advance() {
    if (at == end) return false;
    const std::uint8_t shared = at[0];
    const std::uint8_t rest = at[1];
    // The shared bytes are still in the buffer from the previous record, so records must be
    // decoded in order.
    std::memcpy(name + shared, at + 2, rest);
    length = static_cast<std::uint8_t>(shared + rest);
    type = at[2 + rest];
    at += 3 + rest;
    return true;
}

namespace {

// The heap keeps the smallest name on top.
struct later {
    template <typename C>
    bool operator()(const C* a, const C* b) const {
        return a->view() > b->view();
    }
};

}  // namespace

directory_names::merge::merge(const std::vector<run>& runs) {
    // Sized once, before the heap takes pointers to the cursors; resizing later would leave those
    // dangling.
    cursors_.resize(runs.size());
    heap_.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        cursor& c = cursors_[i];
        c.at = runs[i].bytes.data();
        c.end = c.at + runs[i].bytes.size();
        c.length = 0;
        if (c.advance()) heap_.push_back(&c);
    }
    std::make_heap(heap_.begin(), heap_.end(), later{});
}

bool directory_names::merge::next(std::string_view& name, std::uint8_t& type) {
    // Advancing waits until this call because the name last returned is a view of the cursor's
    // buffer. A run that is used up stays out of the heap.
    if (current_ != nullptr && current_->advance()) {
        heap_.push_back(current_);
        std::push_heap(heap_.begin(), heap_.end(), later{});
    }
    current_ = nullptr;
    if (heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), later{});
    current_ = heap_.back();
    heap_.pop_back();
    name = current_->view();
    type = current_->type;
    return true;
}

}  // namespace dos::sorted_names
