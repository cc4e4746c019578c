// The simulated machine's state inside the child process that runs one
// scenario.
#pragma once

#include "platform/sim/sim.h"

namespace sim::detail {

struct state {
    machine config;
    outcome result;
    std::size_t next_key = 0;
    std::size_t next_command_output = 0;
    std::size_t next_command_status = 0;
    int report_fd = -1;
    unsigned looked = 0;          // looks in vain already made for keys[next_key]
    std::size_t kept_up_to = 0;   // keys whose screen is already kept
    unsigned idle_spent = 0;      // idle time already passed before keys[next_key]
    unsigned clock_leftover = 0;  // milliseconds not yet a whole hundredth
    std::size_t next_random_value = 0;
    // Delays made after the script's last key was read (see delay_ms).
    unsigned long long delayed_without_keys_ms = 0;
    unsigned long long delays_without_keys = 0;
};

// Idle time still to pass before the next key of the script is pressed.
unsigned idle_left(const state& m);
// Looks still to be answered "no key" before keys[next_key].
unsigned looks_left(const state& m);
// Keeps the screen when the script asks for it before keys[next_key].
void keep_screen_if_asked(state& m);
// Moves the simulated clock on by `ms`, using up idle time.
void pass_time(state& m, unsigned ms);

// The machine of the running scenario (only valid inside sim::run's child).
state& current();

// Sends the outcome to the parent and ends the child.
[[noreturn]] void finish(ending how, int status);

}  // namespace sim::detail
