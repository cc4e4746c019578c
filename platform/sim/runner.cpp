// Runs one scenario in a child process and brings its outcome back through
// a pipe: the screen, both streams, and how the program ended.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/common/drives.h"
#include "platform/common/memory.h"
#include "platform/pc_keys.h"
#include "platform/sim/state.h"

namespace sim {
namespace detail {
namespace {

// This pointer gives the platform services their scenario. run() forks and the child's run_child()
// sets it, so in the parent it stays null. While the program runs, its service calls change the
// state's result; finish() then encodes that result into the pipe and ends the child. The parent
// reads to end of file, decodes, and reaps the child. The bytes carry no field names, so encode()
// and decode() must handle the same fields in the same order.
state* running = nullptr;

// A small length-prefixed encoding; both ends are this file.
struct writer {
    std::string bytes;
    // The raw bytes of the integer will do, since writer and reader are the same program on both
    // sides of a fork.
    void number(long long v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(const std::string& s) {
        number(static_cast<long long>(s.size()));
        bytes += s;
    }
    void texts(const std::vector<std::string>& list) {
        number(static_cast<long long>(list.size()));
        for (const auto& s : list) text(s);
    }
};

struct reader {
    // Held by reference: the string must outlive the reader.
    const std::string& bytes;
    std::size_t at = 0;
    // Once false it stays false, so decode() can read many fields and test it at the end; values
    // read after a failure mean nothing.
    bool ok = true;
    long long number() {
        long long v = 0;
        if (at + sizeof v > bytes.size()) {
            ok = false;
            return 0;
        }
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    std::string text() {
        const auto n = static_cast<std::size_t>(number());
        if (!ok || at + n > bytes.size()) {
            ok = false;
            return {};
        }
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> list(static_cast<std::size_t>(number()));
        for (auto& s : list) s = text();
        return list;
    }
};

void encode_screen(writer& w, const dos::screen_model& screen) {
    w.number(screen.width);
    w.number(screen.height);
    w.number(screen.cursor_column);
    w.number(screen.cursor_row);
    w.number(screen.bells);
    w.number(screen.scrolls);
    // Cells travel as plain memory, so dos::cell must stay trivially copyable, without pointers or
    // owned storage.
    w.text(std::string(reinterpret_cast<const char*>(screen.cells.data()), screen.cells.size() * sizeof(dos::cell)));
}

bool decode_screen(reader& in, dos::screen_model& screen) {
    const int width = static_cast<int>(in.number());
    const int height = static_cast<int>(in.number());
    // Checked before resize(), so that a damaged size can't ask for a huge screen. A scenario
    // wider or higher than 1000 fails here too, and run() reports it as crashed.
    if (!in.ok || width < 1 || height < 1 || width > 1000 || height > 1000) return false;
    screen.resize(width, height);
    screen.cursor_column = static_cast<int>(in.number());
    screen.cursor_row = static_cast<int>(in.number());
    screen.bells = static_cast<std::uint32_t>(in.number());
    screen.scrolls = static_cast<std::uint32_t>(in.number());
    const std::string cells = in.text();
    // The copy below fills the resized model exactly, so the byte count has to match its cells.
    if (cells.size() != screen.cells.size() * sizeof(dos::cell)) return false;
    std::memcpy(screen.cells.data(), cells.data(), cells.size());
    return true;
}

std::string encode(const outcome& r) {
    writer w;
    w.number(static_cast<int>(r.how));
    w.number(r.status);
    encode_screen(w, r.screen);
    w.text(r.out);
    w.text(r.err);
    w.text(r.replaced_by);
    w.texts(r.replace_args);
    w.texts(r.commands);
    w.texts(r.environment);
    w.number(r.cursor_hidden ? 1 : 0);
    w.number(static_cast<long long>(r.keys_left));
    w.number(r.date.year);
    w.number(r.date.month);
    w.number(r.date.day);
    w.number(r.time.hour);
    w.number(r.time.minute);
    w.number(r.time.second);
    w.number(r.time.hundredths);
    w.number(static_cast<long long>(r.kept_screens.size()));
    for (const auto& [key, screen] : r.kept_screens) {
        w.number(static_cast<long long>(key));
        encode_screen(w, screen);
    }
    return w.bytes;
}

bool decode(const std::string& bytes, outcome& r) {
    reader in{bytes};
    r.how = static_cast<ending>(in.number());
    r.status = static_cast<int>(in.number());
    if (!decode_screen(in, r.screen)) return false;
    r.out = in.text();
    r.err = in.text();
    r.replaced_by = in.text();
    r.replace_args = in.texts();
    r.commands = in.texts();
    r.environment = in.texts();
    r.cursor_hidden = in.number() != 0;
    r.keys_left = static_cast<std::size_t>(in.number());
    r.date.year = static_cast<std::uint16_t>(in.number());
    r.date.month = static_cast<std::uint8_t>(in.number());
    r.date.day = static_cast<std::uint8_t>(in.number());
    r.time.hour = static_cast<std::uint8_t>(in.number());
    r.time.minute = static_cast<std::uint8_t>(in.number());
    r.time.second = static_cast<std::uint8_t>(in.number());
    r.time.hundredths = static_cast<std::uint8_t>(in.number());
    const long long kept = in.number();
    // Stops at the first failed read, and the cap bounds the loop when the count itself is
    // damaged.
    for (long long i = 0; in.ok && i < kept && i < 10000; ++i) {
        const auto key = static_cast<std::size_t>(in.number());
        dos::screen_model screen;
        if (!decode_screen(in, screen)) return false;
        r.kept_screens.emplace_back(key, screen);
    }
    return in.ok;
}

// A pipe may take only part of the bytes at a time, hence the loop. On an error the rest is
// dropped; the parent then finds the report cut short and decode() fails.
void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void run_child(state& s, entry_point entry, const std::vector<std::string>& args) {
    running = &s;
    const machine& m = s.config;
    // The fork copied the parent's drive table; clearing it leaves only this scenario's drives.
    // They must be set before to_host() maps the current directory.
    dos::drives::clear_all();
    dos::drives::set('C', m.drive_c);
    for (const auto& [letter, root] : m.more_drives) dos::drives::set(letter, root);
    std::string cwd;
    if (dos::drives::to_host(m.current_directory.c_str(), cwd)) (void)::chdir(cwd.c_str());
    dos::faults::write_budget = m.write_budget;
    dos::memory::set_limit(m.memory_limit);
    s.result.screen.resize(m.width, m.height);
    s.result.date = m.date;
    s.result.time = m.time;
    dos::detail::key_hint.store(!m.keys.empty(), std::memory_order_relaxed);

    // The strings own the bytes that argv points into, so the list is filled completely before any
    // pointer is taken: growing it later could move them. Two arguments give argc 3 and four argv
    // entries, the last one null.
    std::vector<std::string> storage;
    storage.push_back(m.program_path);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = entry(static_cast<int>(storage.size()), argv.data());
    // Returning from the entry point counts as an exit with that status.
    finish(ending::exited, status);
}

}  // namespace

state& current() {
    if (running == nullptr) {
        static const char message[] = "sim: a platform service was called outside sim::run\n";
        (void)!::write(2, message, sizeof message - 1);
        ::_exit(99);
    }
    return *running;
}

// Never returns. The program's status travels inside the outcome, while the process itself ends
// with 0; `_exit` skips exit handlers and stdio buffers inherited from the parent, which would
// otherwise run or be flushed twice. With five scripted keys and three read, keys_left is 2.
void finish(ending how, int status) {
    state& s = current();
    s.result.how = how;
    s.result.status = status;
    s.result.keys_left = s.config.keys.size() - s.next_key;
    write_all(s.report_fd, encode(s.result));
    ::_exit(0);
}

}  // namespace detail

// One key per byte: "A" gives 0x1E41 and "\r" gives 0x1C0D. The cast keeps bytes above 0x7F from
// turning negative.
key_item::key_item(const char* text) {
    for (const char* p = text; *p != 0; ++p) codes.push_back(dos::pc::key_for_char(static_cast<unsigned char>(*p)));
}

std::vector<key_code> keys(std::initializer_list<key_item> items) {
    std::vector<key_code> all;
    for (const auto& item : items) all.insert(all.end(), item.codes.begin(), item.codes.end());
    return all;
}

std::string outcome::screen_text() const {
    std::string all;
    // Rows count from 1, and newlines go only between them.
    for (int r = 1; r <= screen.height; ++r) {
        if (r > 1) all += '\n';
        all += text(r);
    }
    return all;
}

outcome run(const machine& m, entry_point entry, const std::vector<std::string>& args) {
    outcome result;
    int fds[2];
    // When the pipe or the fork fails, the caller gets a default outcome and no program has run.
    if (::pipe(fds) != 0) return result;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (child == 0) {
        ::close(fds[0]);
        // Lives on the child's stack, which is enough because run_child() never returns.
        detail::state s;
        s.config = m;
        s.report_fd = fds[1];
        detail::run_child(s, entry, args);
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[65536];
    // Reads to the end before waiting for the child: a report larger than the pipe's buffer would
    // block the child's write, and waiting first would then hang both. End of file comes only
    // because the parent closed its own write end.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    // A complete report decides the outcome, whatever the wait status says.
    if (!bytes.empty() && detail::decode(bytes, result)) return result;
    // A failed decode may have filled some fields already, so they are thrown away.
    result = outcome{};
    result.how = ending::crashed;
    // The signal's number if one killed the child, or -1 if it ended by itself without a full
    // report, for instance by calling exit() directly.
    result.status = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : -1;
    return result;
}

}  // namespace sim
