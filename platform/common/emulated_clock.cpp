// The emulated PC's own clock: the date and time of its base clock (the
// `clock` source) moved by an offset that setting the clock changes. The
// offset is counted in hundredths on a plain calendar, so the clock runs on
// through midnight, month and year ends as a PC's does.
#include <cstdint>

#include "clock_rules.h"
#include "emulated_hardware.h"
#include "emulated_machine.h"

namespace dos::emulated {
namespace detail {
namespace {

constexpr std::int64_t hundredths_per_day = 24LL * 60 * 60 * 100;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

void civil_from_days(std::int64_t days, date& d) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
    const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    d.year = static_cast<std::uint16_t>(static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0));
    d.month = static_cast<std::uint8_t>(month);
    d.day = static_cast<std::uint8_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
}

std::int64_t of_day(const time& t) { return ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hundredths; }

std::int64_t moment(const date& d, const time& t) {
    return days_from_civil(d.year, d.month, d.day) * hundredths_per_day + of_day(t);
}

void base_clock(const machine& m, date& d, time& t) {
    d = {1980, 1, 1};
    t = {0, 0, 0, 0};
    if (m.sources.clock != nullptr) m.sources.clock(d, t);
}

}  // namespace

void clock_now(const machine& m, date& d, time& t) {
    base_clock(m, d, t);
    if (m.clock_offset == 0) return;
    const std::int64_t now = moment(d, t) + m.clock_offset;
    std::int64_t days = now / hundredths_per_day;
    std::int64_t rest = now % hundredths_per_day;
    if (rest < 0) {
        rest += hundredths_per_day;
        --days;
    }
    civil_from_days(days, d);
    t.hundredths = static_cast<std::uint8_t>(rest % 100);
    t.second = static_cast<std::uint8_t>(rest / 100 % 60);
    t.minute = static_cast<std::uint8_t>(rest / 6000 % 60);
    t.hour = static_cast<std::uint8_t>(rest / 360000);
}

}  // namespace detail

void read_clock(date& d, time& t) { detail::clock_now(detail::state(), d, t); }

void set_clock_date(const date& d) {
    if (!dos::detail::clock_accepts(d)) return;
    detail::machine& m = detail::state();
    date today{};
    time now{};
    detail::clock_now(m, today, now);
    m.clock_offset += (detail::days_from_civil(d.year, d.month, d.day) -
                       detail::days_from_civil(today.year, today.month, today.day)) *
                      detail::hundredths_per_day;
}

void set_clock_time(const time& t) {
    if (!dos::detail::clock_accepts(t)) return;
    detail::machine& m = detail::state();
    date today{};
    time now{};
    detail::clock_now(m, today, now);
    m.clock_offset += detail::of_day(t) - detail::of_day(now);
}

}  // namespace dos::emulated
