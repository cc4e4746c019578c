// Random numbers and the millisecond delay on the host.
#include <time.h>

#include <cerrno>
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

void delay_ms(unsigned milliseconds) {
    console_flush();  // the screen is what the user waits with
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // To the deadline, however often a signal (the terminal's input) wakes us.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace dos
