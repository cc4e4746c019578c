// The zero-filling allocator over the heap between the program's data and
// its stack, both inside the program's 64 KiB; random numbers.
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/machine.h"

extern "C" char _end[];

namespace dos16 {
namespace {

constexpr std::uint32_t segment_size = 0x10000;

// Every block starts with a header word: its size in bytes (header
// included, a multiple of 4) with bit 0 set while it is in use.
std::uint32_t* heap_first = nullptr;
std::uint32_t* heap_limit = nullptr;

std::uint32_t* next_block(std::uint32_t* b) { return b + (*b & ~1u) / 4; }
bool in_use(const std::uint32_t* b) { return (*b & 1u) != 0; }

// Joins the free blocks that follow a free block to it.
void join_following(std::uint32_t* b) {
    for (std::uint32_t* n = next_block(b); n < heap_limit && !in_use(n); n = next_block(b)) *b += *n;
}

}  // namespace

void heap_start() {
    const std::uint32_t start = (reinterpret_cast<std::uint32_t>(_end) + 3) & ~3u;
    const std::uint32_t end = stack_bottom;
    heap_first = reinterpret_cast<std::uint32_t*>(start);
    heap_limit = reinterpret_cast<std::uint32_t*>(end);
    *heap_first = end > start ? end - start : 0;
}

}  // namespace dos16

namespace dos {

using namespace dos16;

void* zalloc(std::size_t bytes) {
    if (bytes == 0 || bytes > segment_size) return nullptr;
    const std::uint32_t need = (static_cast<std::uint32_t>(bytes) + 4 + 3) & ~3u;
    for (std::uint32_t* b = heap_first; b < heap_limit; b = next_block(b)) {
        if (in_use(b)) continue;
        join_following(b);
        const std::uint32_t size = *b;
        if (size < need) continue;
        if (size - need >= 8) {
            *b = need;
            *next_block(b) = size - need;
        }
        *b |= 1u;
        std::memset(b + 1, 0, (*b & ~1u) - 4);
        return b + 1;
    }
    set_error(8);  // not enough memory
    return nullptr;
}

void zfree(void* block) {
    if (block == nullptr) return;
    auto* b = static_cast<std::uint32_t*>(block) - 1;
    *b &= ~1u;
    join_following(b);
}

std::uint32_t free_memory() {
    std::uint32_t total = 0;
    for (std::uint32_t* b = heap_first; b < heap_limit; b = next_block(b)) {
        if (in_use(b)) continue;
        join_following(b);
        total += *b - 4;
    }
    return total;
}

std::uint64_t free_memory_bytes() { return free_memory(); }

namespace {
std::uint32_t seed = 1;
}

void randomize() {
    time t;
    get_time(t);
    seed = bios_ticks() ^ (static_cast<std::uint32_t>(t.second) << 8 | t.hundredths);
}

int random_below(int limit) {
    if (limit <= 0) return 0;
    int scripted;
    if (test_random_value(limit, scripted)) return scripted;
    seed = seed * 1103515245u + 12345u;
    const std::uint64_t r = (seed >> 16) & 0x7FFF;
    return static_cast<int>(r * static_cast<std::uint32_t>(limit) >> 15);
}

}  // namespace dos
