// A check shared by the DOS check programs: a 300 ms delay lasts about that
// long by the DOS clock.
#pragma once

#include <cstdint>

#include "console/output.h"
#include "platform/dos.h"

// Milliseconds from `before` to `after` by the time of day, over an hour's
// or midnight's turn (a span under a day).
inline std::int32_t elapsed_ms(const dos::time& before, const dos::time& after) {
    const auto hundredths = [](const dos::time& t) {
        return ((static_cast<std::int32_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    };
    std::int32_t span = hundredths(after) - hundredths(before);
    if (span < 0) span += 24L * 60 * 60 * 100;  // past midnight
    return span * 10;
}

inline void check_delay() {
    dos::time before{}, after{};
    dos::get_time(before);
    dos::delay_ms(300);
    dos::get_time(after);
    const std::int32_t ms = elapsed_ms(before, after);
    print("delay 300 ms: %s\n", ms >= 250 && ms < 2000 ? "about right" : "WRONG");
}
