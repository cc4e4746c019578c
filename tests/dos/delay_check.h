// A check shared by the DOS check programs: a 300 ms delay lasts about that
// long by the DOS clock.
#pragma once

#include "console/output.h"
#include "platform/dos.h"

inline void check_delay() {
    dos::time before{}, after{};
    dos::get_time(before);
    dos::delay_ms(300);
    dos::get_time(after);
    const int ms = ((after.minute * 60 + after.second) * 100 + after.hundredths -
                    ((before.minute * 60 + before.second) * 100 + before.hundredths)) * 10;
    print("delay 300 ms: %s\n", ms >= 250 && ms < 2000 ? "about right" : "WRONG");
}
