// The simulated machine's programs, clock, random numbers and delay.
// Program replacement and exit are recorded and end the scenario.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/common/clock_rules.h"
#include "platform/common/drives.h"
#include "platform/common/files.h"
#include "platform/common/last_error.h"
#include "platform/sim/state.h"

namespace sim::detail {

unsigned idle_left(const state& m) {
    const auto it = m.config.idle_before.find(m.next_key);
    const unsigned total = it == m.config.idle_before.end() ? 0 : it->second;
    return total > m.idle_spent ? total - m.idle_spent : 0;
}

unsigned looks_left(const state& m) {
    const auto it = m.config.looks_before.find(m.next_key);
    const unsigned total = it == m.config.looks_before.end() ? 0 : it->second;
    return total > m.looked ? total - m.looked : 0;
}

void keep_screen_if_asked(state& m) {
    if (m.kept_up_to > m.next_key || m.config.keep_screen_before.count(m.next_key) == 0) return;
    m.kept_up_to = m.next_key + 1;
    m.result.kept_screens.emplace_back(m.next_key, m.result.screen);
}

void pass_time(state& m, unsigned ms) {
    m.idle_spent = ms > ~0u - m.idle_spent ? ~0u : m.idle_spent + ms;
    // The clock counts hundredths; the milliseconds between are kept.
    const unsigned long long total_ms = m.clock_leftover + static_cast<unsigned long long>(ms);
    m.clock_leftover = static_cast<unsigned>(total_ms % 10);
    auto& t = m.result.time;
    const unsigned long long hundredths = t.hundredths + total_ms / 10;
    const unsigned long long seconds = t.second + hundredths / 100;
    const unsigned long long minutes = t.minute + seconds / 60;
    const unsigned long long hours = t.hour + minutes / 60;
    t.hundredths = static_cast<std::uint8_t>(hundredths % 100);
    t.second = static_cast<std::uint8_t>(seconds % 60);
    t.minute = static_cast<std::uint8_t>(minutes % 60);
    t.hour = static_cast<std::uint8_t>(hours % 24);
}

}  // namespace sim::detail

namespace dos {
namespace {

sim::detail::state& machine() { return sim::detail::current(); }

// A name without extension is tried as is, then with ".COM", then ".EXE".
bool find_program(const char* path, std::string& found) {
    const char* last_part = path;
    for (const char* p = path; *p != 0; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last_part = p + 1;
    const bool has_extension = std::strchr(last_part, '.') != nullptr;
    const char* suffixes[] = {"", ".COM", ".EXE"};
    for (const char* suffix : suffixes) {
        if (has_extension && *suffix != 0) break;
        const std::string candidate = std::string(path) + suffix;
        std::string host;
        struct stat info {};
        if (drives::to_host(candidate.c_str(), host) && ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            found = candidate;
            return true;
        }
    }
    detail::fail(ENOENT);
    return false;
}

std::uint32_t random_state = 1;

}  // namespace

int replace_program(const char* path, const char* const argv[]) {
    std::string found;
    if (!find_program(path, found)) return -1;
    auto& m = machine();
    m.result.replaced_by = found;
    for (int i = 0; argv[i] != nullptr; ++i) m.result.replace_args.emplace_back(argv[i]);
    sim::detail::finish(sim::ending::replaced, 0);
}

int run_command(const char* line) {
    auto& m = machine();
    m.result.commands.emplace_back(line);
    const int status = m.next_command_status < m.config.command_status.size()
                           ? m.config.command_status[m.next_command_status++]
                           : 0;
    if (status == -1) return detail::fail(ENOENT);
    if (m.next_command_output < m.config.command_output.size()) {
        const std::string& output = m.config.command_output[m.next_command_output++];
        console_write(stream::out, output.data(), output.size());
    }
    return status;
}

int add_environment(const char* entry) {
    machine().result.environment.emplace_back(entry);
    return 0;
}

int current_directory(char* buffer, std::size_t size) {
    char host[drives::max_host_path];
    if (::getcwd(host, sizeof host) == nullptr) return detail::fail(errno);
    return drives::to_dos(host, buffer, size) ? 0 : -1;
}

void exit_program(int status) {
    files::abandon_all_replacements();  // a rewrite not committed is given up
    sim::detail::finish(sim::ending::exited, status);
}

void get_date(date& d) { d = machine().result.date; }
void get_time(time& t) { t = machine().result.time; }
// Refused as DOS refuses them, silently (clock_rules.h).
void set_date(const date& d) {
    if (!detail::clock_accepts(d)) return;
    machine().result.date = d;
}
void set_time(const time& t) {
    if (!detail::clock_accepts(t)) return;
    auto& m = machine();
    m.result.time = t;
    m.clock_leftover = 0;  // the new time starts on a whole hundredth
}

void randomize() { random_state = machine().config.random_seed | 1; }

int random_below(int limit) {
    if (limit <= 0) return 0;
    auto& m = machine();
    const std::vector<int>& scripted = m.config.random_values;
    if (!scripted.empty()) {
        const int v = scripted[m.next_random_value++ % scripted.size()] % limit;
        return v < 0 ? v + limit : v;
    }
    random_state = random_state * 1103515245u + 12345u;  // deterministic, so tests can replay a game
    return static_cast<int>((random_state >> 16) % static_cast<std::uint32_t>(limit));
}

// With the script used up, a program that goes on delaying is waiting for
// keys that will never come (a game's steps, say): after ten simulated
// minutes or 20,000 delays of it the run ends, as a blocking wait would.
void delay_ms(unsigned milliseconds) {
    auto& m = machine();
    if (m.next_key >= m.config.keys.size()) {
        m.delayed_without_keys_ms += milliseconds;
        if (++m.delays_without_keys > 20000 || m.delayed_without_keys_ms > 10 * 60 * 1000)
            sim::detail::finish(sim::ending::out_of_keys, 0);
    }
    sim::detail::pass_time(m, milliseconds);
}

}  // namespace dos
