// DOS's date and time in local time. With the real hardware asked for and
// the process allowed to set the host's clock (as root) they are that
// clock, and setting them sets it. Otherwise (the default) the PC is emulated and so is its clock:
// it runs from the host's clock with an offset kept for the run, so that
// setting it works for every user and changes nothing outside the program.
// A date or time that does not exist changes nothing and nothing is said,
// as DOS refuses an impossible date.
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/common/clock_rules.h"
#include "platform/common/emulated_hardware.h"
#include "platform/dos.h"
#include "platform/host/emulated_pc.h"
#include "platform/host/system_clock.h"

namespace dos {
namespace {

bool now(std::tm& local, long& nanoseconds) {
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    nanoseconds = ts.tv_nsec;
    return ::localtime_r(&ts.tv_sec, &local) != nullptr;
}

// Which clock DOS has, decided at its first use and kept for the run.
enum class clock_choice { undecided, host, emulated };
clock_choice choice = clock_choice::undecided;

bool emulated_clock() {
    if (choice == clock_choice::undecided)
        choice = host::real_hardware_asked() && host::may_set_host_clock() ? clock_choice::host : clock_choice::emulated;
    if (choice == clock_choice::emulated) host::connect_emulated_pc();
    return choice == clock_choice::emulated;
}

// Sets the host's clock. Where even root may not (a container without the
// right to), the PC's clock becomes the emulated one from then on; false
// then, and the caller sets that one instead.
bool set_host_clock(std::tm local, long nanoseconds) {
    local.tm_isdst = -1;  // whichever applies on the new day
    const std::time_t seconds = ::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return true;
    if (host::set_system_clock(timespec{seconds, nanoseconds}) != EPERM) return true;
    choice = clock_choice::emulated;
    host::connect_emulated_pc();
    return false;
}

}  // namespace

bool host::host_clock_in_use() { return !emulated_clock(); }

void host::wall_clock(date& d, time& t) {
    std::tm local{};
    long nanoseconds = 0;
    if (!now(local, nanoseconds)) return;
    d.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    d.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    d.day = static_cast<std::uint8_t>(local.tm_mday);
    t.hour = static_cast<std::uint8_t>(local.tm_hour);
    t.minute = static_cast<std::uint8_t>(local.tm_min);
    t.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.hundredths = static_cast<std::uint8_t>(nanoseconds / 10000000);
}

void get_date(date& d) {
    time t{};
    if (emulated_clock()) emulated::read_clock(d, t);
    else host::wall_clock(d, t);
}

void get_time(time& t) {
    date d{};
    if (emulated_clock()) emulated::read_clock(d, t);
    else host::wall_clock(d, t);
}

void set_date(const date& d) {
    if (!detail::clock_accepts(d)) return;
    if (!emulated_clock()) {
        std::tm local{};
        long nanoseconds = 0;
        if (!now(local, nanoseconds)) return;
        local.tm_year = d.year - 1900;
        local.tm_mon = d.month - 1;
        local.tm_mday = d.day;
        if (set_host_clock(local, nanoseconds)) return;
    }
    emulated::set_clock_date(d);
}

void set_time(const time& t) {
    if (!detail::clock_accepts(t)) return;
    if (!emulated_clock()) {
        std::tm local{};
        long nanoseconds = 0;
        if (!now(local, nanoseconds)) return;
        local.tm_hour = t.hour;
        local.tm_min = t.minute;
        local.tm_sec = t.second;
        if (set_host_clock(local, static_cast<long>(t.hundredths) * 10000000)) return;
    }
    emulated::set_clock_time(t);
}

}  // namespace dos
