/*
 * Hands out zero-filled blocks and counts the bytes in use, so that an optional limit can be
 * enforced. A hidden header in front of each block tells zfree() how much to give back, so it may
 * only be given pointers from zalloc().
 */
#include "memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/dos.h"

namespace dos {
namespace {

// Each block carries its size in front, so that the limit can be kept.
struct alignas(std::max_align_t) block_header {
    // The size the caller asked for; headers do not count against the limit.
    std::size_t bytes;
};

bool limited = false;
std::uint64_t limit = 0;
std::uint64_t used = 0;

// What the system says is available; unknown counts as plenty.
std::uint64_t host_available() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (meminfo == nullptr) return std::numeric_limits<std::uint64_t>::max();
    char line[128];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, meminfo) != nullptr)
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
    std::fclose(meminfo);
    return kib > std::numeric_limits<std::uint64_t>::max() / 1024 ? std::numeric_limits<std::uint64_t>::max()
                                                                  : kib * 1024;
}

}  // namespace

void memory::set_limit(std::uint64_t bytes) {
    limited = true;
    limit = bytes;
}

std::uint32_t memory::in_use() { return static_cast<std::uint32_t>(used); }

void* zalloc(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    // With a limit of 1000 and 900 in use, 100 bytes still pass and 101 fail. Testing the request
    // alone first keeps a huge one from wrapping the sum.
    if (limited && (bytes > limit || used + bytes > limit)) return nullptr;
    if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(block_header)) return nullptr;
    auto* header = static_cast<block_header*>(std::calloc(1, sizeof(block_header) + bytes));
    if (header == nullptr) return nullptr;
    header->bytes = bytes;
    used += bytes;
    // The header's alignment makes the address just past it fit for any ordinary type.
    return header + 1;
}

void zfree(void* block) {
    if (block == nullptr) return;
    auto* header = static_cast<block_header*>(block) - 1;
    used -= header->bytes;
    std::free(header);
}

std::uint64_t free_memory_bytes() {
    // The limit may be set below what is already in use; the unsigned subtraction would then wrap.
    if (limited) return used >= limit ? 0 : limit - used;
    return host_available();
}

std::uint32_t free_memory() {
    const std::uint64_t bytes = free_memory_bytes();
    return bytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(bytes);
}

}  // namespace dos
