// The system clock in local time. Setting it needs the privilege to do so;
// without it, or for a date or time that does not exist, nothing changes
// and nothing is said, as DOS refuses an impossible date.
#include <time.h>

#include <cstdint>
#include <ctime>

#include "platform/common/clock_rules.h"
#include "platform/dos.h"

namespace dos {
namespace {

bool now(std::tm& local, long& nanoseconds) {
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    nanoseconds = ts.tv_nsec;
    return ::localtime_r(&ts.tv_sec, &local) != nullptr;
}

void set_local(std::tm local, long nanoseconds) {
    local.tm_isdst = -1;  // whichever applies on the new day
    const std::time_t seconds = ::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return;
    const timespec ts{seconds, nanoseconds};
    (void)::clock_settime(CLOCK_REALTIME, &ts);
}

}  // namespace

void get_date(date& d) {
    std::tm local{};
    long nanoseconds = 0;
    if (!now(local, nanoseconds)) return;
    d.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    d.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    d.day = static_cast<std::uint8_t>(local.tm_mday);
}

void get_time(time& t) {
    std::tm local{};
    long nanoseconds = 0;
    if (!now(local, nanoseconds)) return;
    t.hour = static_cast<std::uint8_t>(local.tm_hour);
    t.minute = static_cast<std::uint8_t>(local.tm_min);
    t.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.hundredths = static_cast<std::uint8_t>(nanoseconds / 10000000);
}

void set_date(const date& d) {
    if (!detail::clock_accepts(d)) return;
    std::tm local{};
    long nanoseconds = 0;
    if (!now(local, nanoseconds)) return;
    local.tm_year = d.year - 1900;
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    set_local(local, nanoseconds);
}

void set_time(const time& t) {
    if (!detail::clock_accepts(t)) return;
    std::tm local{};
    long nanoseconds = 0;
    if (!now(local, nanoseconds)) return;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    set_local(local, static_cast<long>(t.hundredths) * 10000000);
}

}  // namespace dos
