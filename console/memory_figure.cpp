#include "console/memory_figure.h"

#include <cinttypes>
#include <cstdio>

#include "console/output.h"
#include "platform/dos.h"

namespace {

// `bytes` in `unit`s, rounded: with one decimal below ten units, whole
// units from there on.
void write_scaled(std::uint64_t bytes, std::uint64_t unit, const char* name, char* out) {
    const std::uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    if (tenths < 100) {
        std::snprintf(out, memory_figure_size, "%" PRIu32 ".%" PRIu32 " %s", static_cast<std::uint32_t>(tenths / 10),
                      static_cast<std::uint32_t>(tenths % 10), name);
    } else {
        std::snprintf(out, memory_figure_size, "%" PRIu32 " %s", static_cast<std::uint32_t>((bytes + unit / 2) / unit),
                      name);
    }
}

}  // namespace

char* memory_figure(std::uint64_t bytes, char* out) {
    constexpr std::uint64_t mib = 1024 * 1024;
    constexpr std::uint64_t gib = mib * 1024;
    if (bytes < mib) {
        std::snprintf(out, memory_figure_size, "%" PRIu32 " B", static_cast<std::uint32_t>(bytes));
    } else if (bytes < gib - mib / 2) {  // what would round to 1024 MiB is 1.0 GiB
        write_scaled(bytes, mib, "MiB", out);
    } else {
        // Far beyond any machine: the tenths below cannot overflow before 2^60.
        write_scaled(bytes < (std::uint64_t{1} << 60) ? bytes : (std::uint64_t{1} << 60) - 1, gib, "GiB", out);
    }
    return out;
}

void print_free_memory() {
    const std::uint64_t bytes = dos::free_memory_bytes();
    char figure[memory_figure_size];
    if (bytes < 1024 * 1024) print("%" PRIu32 " free", static_cast<std::uint32_t>(bytes));
    else print("%s free", memory_figure(bytes, figure));
}
