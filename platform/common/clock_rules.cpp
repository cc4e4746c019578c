/*
 * Checks a date or a time field by field against fixed limits.
 */
#include "platform/common/clock_rules.h"

namespace dos::detail {

bool clock_accepts(const date& d) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // The month test above keeps the index in the table; February 2000 allows 28 + 1 = 29 days.
    return d.day <= days[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

bool clock_accepts(const time& t) { return t.hour <= 23 && t.minute <= 59 && t.second <= 59 && t.hundredths <= 99; }

}  // namespace dos::detail
