// Random numbers on the host (the millisecond delay is the console's: it
// takes in keys as they arrive).
#include <time.h>

#include <cstdint>
#include <random>

#include "platform/dos.h"

namespace dos {
namespace {

std::mt19937& generator() {
    static std::mt19937 g(1);  // like rand() before srand()
    return g;
}

}  // namespace

void randomize() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    generator().seed(static_cast<std::uint32_t>(ts.tv_sec) ^ static_cast<std::uint32_t>(ts.tv_nsec));
}

int random_below(int limit) {
    if (limit <= 0) return 0;
    return std::uniform_int_distribution<int>(0, limit - 1)(generator());
}

}  // namespace dos
