// The simulated machine itself: what later scenario tests rely on.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "platform/sim/sim.h"

namespace {

// A machine with the given directory as drive C: and its other settings at their defaults.
sim::machine on(const sim::temp_dir& drive) {
    sim::machine m;
    m.drive_c = drive.path;
    return m;
}

TEST(sim_machine, program_replacement_tries_the_name_then_com_then_exe) {
    sim::temp_dir drive;
    drive.write("TOOLS/EXPLORER.EXE", "");
    drive.write("TOOLS/BOTH.COM", "");
    drive.write("TOOLS/BOTH.EXE", "");
    const struct {
        const char* asked;
        const char* started;
    } cases[] = {
        {"C:\\TOOLS\\EXPLORER", "C:\\TOOLS\\EXPLORER.EXE"},
        {"C:\\TOOLS\\BOTH", "C:\\TOOLS\\BOTH.COM"},
        {"C:\\TOOLS\\explorer.exe", "C:\\TOOLS\\explorer.exe"},
    };
    for (const auto& c : cases) {
        // The path under test travels as argv[1], because the program captures nothing from the
        // loop.
        const auto run = sim::run(on(drive), [](int, char** argv) {
            const char* args[] = {argv[1], "C:\\KAVRIL\\KAVRIL.EXE", "CC", nullptr};
            dos::replace_program(argv[1], args);
            // Reached only if the replacement fails; the run would then not end as replaced.
            return 9;
        }, {c.asked});
        ASSERT_EQ(run.how, sim::ending::replaced) << c.asked;
        EXPECT_EQ(run.replaced_by, c.started);
        // The first argument stays as the caller passed it, without the extension that was found:
        // "C:\TOOLS\BOTH" although BOTH.COM was started.
        EXPECT_EQ(run.replace_args, (std::vector<std::string>{c.asked, "C:\\KAVRIL\\KAVRIL.EXE", "CC"}));
    }
}

TEST(sim_machine, a_missing_program_is_a_failure_the_program_sees) {
    sim::temp_dir drive;
    // A file of the same name with another extension must not count as a match.
    drive.write("TOOLS/EXPLORER.TXT", "");
    const auto run = sim::run(on(drive), [](int, char**) {
        const char* args[] = {"x", nullptr};
        const int result = dos::replace_program("C:\\TOOLS\\EXPLORER", args);
        // The error code is read inside the run, and the verdict leaves it as the exit status: 4
        // for the expected failure, 5 for anything else.
        return result == -1 && dos::error_code() == ENOENT ? 4 : 5;
    });
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 4);
}

TEST(sim_machine, reports_a_crash_with_its_signal) {
    sim::temp_dir drive;
    const auto run = sim::run(on(drive), [](int, char**) -> int { std::abort(); });
    EXPECT_EQ(run.how, sim::ending::crashed);
    // For a crash the status holds the signal number instead of an exit code.
    EXPECT_EQ(run.status, SIGABRT);
}

// Checks several services in one run and packs the results into the exit status, one bit for each
// group.
TEST(sim_machine, clock_memory_limit_ports_and_memory_are_its_own) {
    sim::temp_dir drive;
    sim::machine m = on(drive);
    m.memory_limit = 1000;
    const auto run = sim::run(m, [](int, char**) {
        dos::time t{};
        dos::set_time({15, 9, 50, 30});  // 09:15:30.50
        // 30.50 s plus 0.60 s is 31.10 s, so the second has to carry over and the hundredths
        // become 10.
        dos::delay_ms(600);
        dos::get_time(t);
        void* fits = dos::zalloc(600);
        // The first block leaves 400 of the 1000 bytes, so this one is refused, and the refusal
        // must not use up any memory.
        void* too_much = dos::zalloc(600);
        const bool memory_ok = fits != nullptr && too_much == nullptr && dos::free_memory() == 400;
        dos::port_out(0x21, 0x5A);
        dos::poke_byte(0xFFFF, 0x0010, 0x77);  // wraps to linear address 0
        const bool machine_ok = dos::port_in(0x21) == 0x5A && dos::peek_byte(0, 0) == 0x77;
        const bool clock_ok = t.hour == 9 && t.minute == 15 && t.second == 31 && t.hundredths == 10;
        return (memory_ok ? 1 : 0) + (machine_ok ? 2 : 0) + (clock_ok ? 4 : 0);
    });
    // 7 is 1 + 2 + 4, all three groups passed. Any other sum names the failing one: 5 would mean
    // that ports and memory went wrong.
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.time.second, 31);
}

TEST(sim_machine, idle_time_before_a_key_passes_on_the_clock) {
    sim::temp_dir drive;
    sim::machine m = on(drive);
    m.keys = {0x1E61, 0x3062};
    // Keys are counted from 0, so the pause stands before the second one.
    m.idle_before = {{1, 250}};  // "b" comes 250 ms after "a"
    const auto run = sim::run(m, [](int, char**) {
        dos::set_time({0, 12, 0, 0});
        const bool first_at_once = dos::key_waiting() && dos::wait_key() == 0x1E61;
        // The first two waits time out after 100 ms each and the third finds the key after 50 ms,
        // so polls ends at 2 and the clock at 250 ms, which is 25 hundredths.
        int polls = 0;
        while (!dos::wait_key_ms(100)) ++polls;  // 100 + 100 + 50 ms
        dos::time t{};
        dos::get_time(t);
        const bool second_after_idle = polls == 2 && t.hundredths == 25 && dos::wait_key() == 0x3062;
        if (!first_at_once || !second_after_idle) return 6;
        dos::wait_key_ms(1000);  // no keys left: the run ends here
        return 5;
    });
    EXPECT_EQ(run.how, sim::ending::out_of_keys);
    EXPECT_EQ(run.time.hundredths, 25);
}

// A key that comes after a count of looks, and the screen kept when it
// comes: what the DOS test mode repeats exactly on a real machine.
TEST(sim_machine, a_key_after_looks_and_the_screen_kept_when_it_comes) {
    sim::temp_dir drive;
    sim::machine m = on(drive);
    m.keys = {0x1E61, 0x3062, 0x2E63};
    // The first number of each pair is the index of a key, the second the count of looks that fail
    // before it comes.
    m.looks_before = {{1, 3}, {2, 50}};  // "b" after 3 looks in vain, "c" after 50
    m.keep_screen_before = {1, 2};
    const auto run = sim::run(m, [](int, char**) {
        dos::set_time({0, 12, 0, 0});
        dos::wait_key();
        int looks = 0;
        for (;; ++looks) {
            // Writing before each look makes the number of looks visible on the screen: three in
            // vain and the one that succeeds leave four "x".
            dos::console_write(dos::stream::out, "x", 1);
            if (dos::key_waiting()) break;
        }
        if (looks != 3 || dos::wait_key() != 0x3062) return 6;
        dos::console_write(dos::stream::out, "y", 1);
        if (dos::wait_key() != 0x2E63) return 7;  // a blocking wait: the 50 looks pass as time
        dos::console_write(dos::stream::out, "z", 1);
        return 5;
    });
    EXPECT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 5);
    ASSERT_EQ(run.kept_screens.size(), 2u);
    // The first member is the index of the key that the screen was kept for, the second the screen
    // itself.
    EXPECT_EQ(run.kept_screens[0].first, 1u);
    EXPECT_EQ(run.kept_screens[0].second.row_bytes(1), "xxxx");  // kept at the fourth look, which found "b"
    EXPECT_EQ(run.kept_screens[1].first, 2u);
    // The "y" was written before the wait for "c" and the "z" after it, so the kept screen has the
    // one and not the other.
    EXPECT_EQ(run.kept_screens[1].second.row_bytes(1), "xxxxy");
    EXPECT_EQ(run.row(1), "xxxxyz");
    // Each look takes 1 ms, so the clock stands at 3 + 50 = 53 ms, which is 5 whole hundredths.
    EXPECT_EQ(run.time.hundredths, 5);  // 3 looks and 50 ms passed at the blocking wait
}

TEST(sim_machine, scripted_random_values_come_in_turn_and_start_over) {
    sim::temp_dir drive;
    sim::machine m = on(drive);
    // Each value is brought below the limit of the call that takes it: 5 stays 5 below 32768,
    // 32767 below 3 leaves the remainder 1, and -1 below 10 wraps round to 9.
    m.random_values = {5, 32767, -1};
    const auto run = sim::run(m, [](int, char**) {
        // Must not disturb the script: the first value drawn afterwards is still 5.
        dos::randomize();
        // The declarators are evaluated from left to right, so a, b and c take the three values in
        // order.
        const int a = dos::random_below(32768), b = dos::random_below(3), c = dos::random_below(10);
        // The fourth draw finds the list used up and begins again with 5.
        const int again = dos::random_below(32768);
        return a == 5 && b == 1 && c == 9 && again == 5 ? 3 : 4;
    });
    EXPECT_EQ(run.status, 3);
}

// Without such an end a program that polls for input would hang the test, as its loop has no other
// way out.
TEST(sim_machine, endless_delays_after_the_last_key_end_the_run) {
    sim::temp_dir drive;
    sim::machine m = on(drive);
    m.keys = {0x1E61};
    // Polling for a key that never comes, with a pause or without one.
    const sim::entry_point loops[] = {
        [](int, char**) -> int {
            dos::wait_key();
            while (!dos::key_waiting()) dos::delay_ms(250);
            return 9;
        },
        [](int, char**) -> int {
            dos::wait_key();
            while (!dos::key_waiting()) dos::delay_ms(0);
            return 9;
        }};
    // Checking the ending also rules out a loop left by a key that was not scripted: the program
    // would then return 9 and count as exited.
    for (const sim::entry_point loop : loops) EXPECT_EQ(sim::run(m, loop).how, sim::ending::out_of_keys);
}

// A date or time that DOS refuses leaves the clock as it was.
struct date_case {
    dos::date value;
    // Whether the clock is expected to accept the value.
    bool taken;
};
// The years run from 1980 to 2099, with an accepted and a refused date at either end. The others
// cover leap days (2000 and 2024 have one, 2023 does not), a 31st in a month of 30 days, and a day
// or month of 0 or 13.
constexpr date_case date_cases[] = {
    {{.year = 1980, .day = 1, .month = 1}, true},    {{.year = 1979, .day = 31, .month = 12}, false},
    {{.year = 2099, .day = 31, .month = 12}, true},  {{.year = 2100, .day = 1, .month = 1}, false},
    {{.year = 2024, .day = 29, .month = 2}, true},   {{.year = 2023, .day = 29, .month = 2}, false},
    {{.year = 2000, .day = 29, .month = 2}, true},   {{.year = 2026, .day = 31, .month = 4}, false},
    {{.year = 2026, .day = 0, .month = 5}, false},   {{.year = 2026, .day = 1, .month = 13}, false},
    {{.year = 2026, .day = 1, .month = 0}, false},
};
struct time_case {
    dos::time value;
    bool taken;
};
// The first entry is the latest time of day there is; each of the others has a single field one
// above its highest value.
constexpr time_case time_cases[] = {
    {{.minute = 59, .hour = 23, .hundredths = 99, .second = 59}, true},
    {{.minute = 0, .hour = 24, .hundredths = 0, .second = 0}, false},
    {{.minute = 60, .hour = 0, .hundredths = 0, .second = 0}, false},
    {{.minute = 0, .hour = 0, .hundredths = 0, .second = 60}, false},
    {{.minute = 0, .hour = 0, .hundredths = 100, .second = 0}, false},
};
// Each run sets one case (argv[1] its index) over a known date and time.
TEST(sim_machine, the_clock_refuses_what_dos_refuses) {
    for (std::size_t i = 0; i < std::size(date_cases); ++i) {
        const dos::date& d = date_cases[i].value;
        SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day));
        const auto run = sim::run(sim::machine{}, [](int, char** argv) {
            // This date is not among the cases, so a clock left unchanged cannot be mistaken for
            // one that took the value. The starting time further down is chosen in the same way.
            dos::set_date({.year = 2026, .day = 15, .month = 6});
            // The index comes as text in argv[1]. The table has static storage, so the program can
            // read it without capturing anything, which it could not do with i.
            dos::set_date(date_cases[std::atoi(argv[1])].value);
            return 0;
        }, {std::to_string(i)});
        const bool taken = run.date.year == d.year && run.date.month == d.month && run.date.day == d.day;
        EXPECT_EQ(taken, date_cases[i].taken);
    }
    for (std::size_t i = 0; i < std::size(time_cases); ++i) {
        const dos::time& t = time_cases[i].value;
        SCOPED_TRACE(std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + "." +
                     std::to_string(t.hundredths));
        const auto run = sim::run(sim::machine{}, [](int, char** argv) {
            dos::set_time({.minute = 30, .hour = 12, .hundredths = 0, .second = 0});
            dos::set_time(time_cases[std::atoi(argv[1])].value);
            return 0;
        }, {std::to_string(i)});
        // An exact comparison down to the hundredths needs a clock that does not run on by itself:
        // one hundredth more would turn 23:59:59.99 into midnight.
        const bool taken = run.time.hour == t.hour && run.time.minute == t.minute && run.time.second == t.second &&
                           run.time.hundredths == t.hundredths;
        EXPECT_EQ(taken, time_cases[i].taken);
    }
}

TEST(sim_machine, each_run_starts_afresh) {
    sim::temp_dir drive;
    // Static, so that it would keep its value between two calls in one process. The runs would
    // then return 1 and 2; a status of 1 both times shows that the second saw nothing of the
    // first.
    static int counter = 0;
    for (int i = 0; i < 2; ++i) {
        const auto run = sim::run(on(drive), [](int, char**) { return ++counter; });
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
