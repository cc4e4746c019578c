// The clock: the system date and a running time to the hundredth, with F1
// to set the date and F2 to set the time.
//
// Texts: 12 heading and 15 below the date (plain lines); 14 the date (int
// year, month, day); 16 the help; 18 the time (int hour, minute, second,
// hundredths); 19-21 the date prompts, 23-25 the time prompts, 26 the wait
// before the time is set, 22 a setting with a cancelled input (formats
// without arguments).
#include <cstdint>

#include "console/flags.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "kavril/tools.h"
#include "platform/dos.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

// The time is shown to the hundredth: it is looked at twice per hundredth
// (so that none is skipped) and drawn only when it changed, and the wait in
// between sleeps rather than spins, so the clock costs next to no
// processor time.
constexpr unsigned look_again_ms = 5;

bool same_time(const dos::time& a, const dos::time& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.hundredths == b.hundredths;
}

void show_time(const dos::time& t) {
    dos::go_to(1, 5);
    textres::print_text(18, {int{t.hour}, int{t.minute}, int{t.second}, int{t.hundredths}});
}

// The display screen; returns the key pressed on it.
dos::key_code display() {
    dos::clear_screen();
    dos::date d{};
    dos::get_date(d);
    put_line(readtxt(12));
    textres::print_text(14, {int{d.year}, int{d.month}, int{d.day}});
    put_line(readtxt(15));
    dos::go_to(1, 7);
    textres::print_text(16);

    dos::time shown{};
    bool drawn = false;
    while (!dos::key_waiting()) {
        dos::time now{};
        dos::get_time(now);
        if (!drawn || !same_time(now, shown)) {
            show_time(now);
            shown = now;
            drawn = true;
        }
        dos::wait_key_ms(look_again_ms);
    }
    return anykey();
}

// Asks a number after its prompt; true when the input was cancelled.
bool ask(std::uint16_t prompt, long double maxnum, std::int16_t length, long double& value) {
    textres::print_text(prompt);
    value = number(maxnum, length);
    return ERROR != 0;
}

// All three inputs are asked, whichever was cancelled; true when all three
// were completed.
bool ask_three(const std::uint16_t (&prompts)[3], const long double (&limits)[3], const std::int16_t (&lengths)[3],
               long double (&values)[3]) {
    ERROR = 0;
    dos::clear_screen();
    bool cancelled = false;
    for (int k = 0; k < 3; ++k)
        if (ask(prompts[k], limits[k], lengths[k], values[k])) cancelled = true;
    if (cancelled) {
        textres::print_text(22);
        anykey();
    }
    return !cancelled;
}

void set_date() {
    long double v[3];
    if (!ask_three({19, 20, 21}, {0, 12, 31}, {4, 2, 2}, v)) return;
    dos::date d{};
    d.year = static_cast<std::uint16_t>(v[0]);
    d.month = static_cast<std::uint8_t>(v[1]);
    d.day = static_cast<std::uint8_t>(v[2]);
    dos::set_date(d);
}

// The time is set when the key after text 26 is pressed, to the second.
void set_time() {
    long double v[3];
    if (!ask_three({23, 24, 25}, {23, 59, 59}, {2, 2, 2}, v)) return;
    textres::print_text(26);
    anykey();
    dos::time t{};
    t.hour = static_cast<std::uint8_t>(v[0]);
    t.minute = static_cast<std::uint8_t>(v[1]);
    t.second = static_cast<std::uint8_t>(v[2]);
    t.hundredths = 0;
    dos::set_time(t);
}

}  // namespace

void date_time() {
    for (;;) {
        switch (display()) {
        case keys::F1: set_date(); break;
        case keys::F2: set_time(); break;
        default: return;
        }
    }
}
