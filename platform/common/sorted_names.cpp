#include "sorted_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dos::sorted_names {
namespace {

// A chunk is sorted and coded once this many names or bytes are read, so
// that what is held as plain names stays small whatever the directory.
constexpr std::size_t chunk_names = 16384;
constexpr std::size_t chunk_bytes = 1 << 20;

// What one read of the directory asks for: enough entries that the
// calls are few, small beside a large directory's names.
constexpr std::size_t listing_bytes = 128 * 1024;

// Eight bytes of `text` from `from` on, big-endian, zero past its end: names
// that begin alike compare first by these, as one number.
std::uint64_t key_at(const char* text, std::size_t length, std::size_t from) {
    std::uint64_t key = 0;
    for (std::size_t i = from; i < from + 8; ++i) key = key << 8 | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

struct chunk_name {
    const char* text;
    std::uint8_t length;
    std::uint8_t type;
    std::uint64_t key;  // key_at the bytes every name read so far shares
    std::string_view view() const { return {text, length}; }
};

// Byte order: the keys decide unless equal (names past them, or equal).
bool before(const chunk_name& a, const chunk_name& b) { return a.key != b.key ? a.key < b.key : a.view() < b.view(); }

}  // namespace

bool directory_names::read(const char* host_dir, seen_visitor seen, void* context) {
    runs_.clear();
    count_ = 0;
    shared_ = 0;
    const int dir = ::open(host_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    std::vector<char> listing(listing_bytes);
    char first[256];  // the first name read: every name shares shared_ bytes with it
    std::vector<char> arena;
    arena.reserve(chunk_bytes);
    std::vector<chunk_name> chunk;
    chunk.reserve(chunk_names);
    std::vector<std::uint8_t> coded;
    const auto flush = [&] {
        for (chunk_name& c : chunk) c.key = key_at(c.text, c.length, shared_);
        std::sort(chunk.begin(), chunk.end(), before);
        coded.clear();
        std::string_view previous;
        for (const chunk_name& c : chunk) {
            const std::string_view name = c.view();
            const std::size_t limit = std::min(previous.size(), name.size());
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
    int error = 0;
    for (;;) {
        const ssize_t got = ::getdents64(dir, listing.data(), listing.size());
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(listing.data() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            const std::size_t length = std::strlen(name);
            if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) continue;
            if (length > 255) continue;  // no host file system gives such a name
            if (count_ == 0) {
                std::memcpy(first, name, length);
                shared_ = static_cast<std::uint32_t>(length);
            } else if (length < shared_ || std::memcmp(first, name, shared_) != 0) {
                std::uint32_t same = 0;
                while (same < shared_ && same < length && first[same] == name[same]) ++same;
                shared_ = same;
            }
            if (seen != nullptr) seen({name, length}, context);
            if (chunk.size() == chunk_names || arena.size() + length > chunk_bytes) flush();
            // The arena never grows past what was reserved, so earlier names stay put.
            const std::size_t place = arena.size();
            arena.insert(arena.end(), name, name + length);
            chunk.push_back({arena.data() + place, static_cast<std::uint8_t>(length), d->d_type, 0});
            ++count_;
        }
    }
    ::close(dir);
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
    std::memcpy(name + shared, at + 2, rest);
    length = static_cast<std::uint8_t>(shared + rest);
    type = at[2 + rest];
    key = key_at(name, length, common);
    at += 3 + rest;
    return true;
}

namespace {

// The heap keeps the smallest name on top.
struct later {
    template <typename C>
    bool operator()(const C* a, const C* b) const {
        return a->key != b->key ? a->key > b->key : a->view() > b->view();
    }
};

}  // namespace

directory_names::merge::merge(const std::vector<run>& runs, std::uint32_t shared) {
    cursors_.resize(runs.size());
    heap_.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        cursor& c = cursors_[i];
        c.at = runs[i].bytes.data();
        c.end = c.at + runs[i].bytes.size();
        c.length = 0;
        c.common = shared;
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
