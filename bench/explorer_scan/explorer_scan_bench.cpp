// explorer scanning a drive whose directory holds many files with long
// host names (so that each gets an 8.3 alias), half of them matching
// *.exe, and listing them, beside `find DIR -maxdepth 1 -iname '*.exe'`
// and `fd -j1 -u --max-depth 1 -g '*.exe'` (Debian's fd-find, `fdfind`)
// on the same directory, in one run: on tmpfs (/dev/shm) and on the disk
// under TMPDIR (or /tmp), each warmed by one unmeasured round. All are
// whole program runs: explorer reads one Esc from a pipe after its list is
// shown; the peers' output goes to a pipe that is counted. explorer's
// memory is its peak RSS above its peak on an empty directory, per file of
// the directory. Pin it to one core for steady figures (taskset -c N).
//
// Prints figures and whether the goals are met (explorer at most 0.8x
// find's time and 0.9x fd's, at most 32 bytes a file); it never passes or
// fails on time, but fails when explorer does not show the first eight
// matches by their 8.3 aliases or does not end as told, or when a peer
// does not find every matching file made.
//
//   explorer_scan_bench [files [rounds]] [--quick] [--corrupt]
//     default 500000 files, 7 rounds; --quick: 2000 files, 1 round, tmpfs
//     only, for the result checks; --corrupt miscounts find's answer by
//     one, so that the check must fail
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/timing.h"

namespace {

double now_ms() { return bench::now_seconds() * 1e3; }

struct run_result {
    double ms = 0;
    long max_rss_kib = 0;
    int status = -1;
    std::string output;  // the first 64 KiB of it
    std::size_t lines = 0;  // line feeds in the whole output
};

// Runs argv with `input` on standard input, standard output captured. The
// output is counted, not held: a child's peak memory counts the pages it
// shares with this process until it starts the program, so this process
// must stay small for the child's figure to be the program's own.
run_result run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& input) {
    run_result r;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return r;
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (int fd : {in[0], in[1], out[0], out[1], null}) close(fd);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        r.lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
        if (r.output.size() < sizeof buffer)
            r.output.append(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - r.output.size()));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    r.ms = now_ms() - start;
    r.max_rss_kib = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct figures {
    double median = 0, low = 0, high = 0;
};

figures spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The i-th file: a long name, .exe for even i, .txt for odd.
bool make_files(const std::string& dir, int count) {
    if (mkdir(dir.c_str(), 0755) != 0) return false;
    char name[160];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s/a program with a rather long name, number %06d.%s", dir.c_str(), i,
                      i % 2 == 0 ? "exe" : "txt");
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        close(fd);
    }
    return true;
}

bool have_program(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The first screen of the list: rows A to H, the matches' aliases ~1 to ~8.
bool shows_first_eight(const std::string& output) {
    for (int k = 1; k <= 8; ++k) {
        const std::string row = std::string(1, static_cast<char>('A' + k - 1)) + "  D:\\APROGR~" + std::to_string(k) + ".EXE";
        if (output.find(row) == std::string::npos) return false;
    }
    return true;
}

struct place {
    const char* label;
    std::string base;
};

}  // namespace

int main(int argc, char** argv) {
    int files = 500000;
    int rounds = 7;
    bool quick = false, corrupt = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            files = 2000;
            rounds = 1;
        } else if (std::strcmp(argv[i], "--corrupt") == 0) {
            corrupt = true;
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    if (numbers.size() > 0) files = std::max(16, numbers[0]);
    if (numbers.size() > 1) rounds = std::max(1, numbers[1]);
    const char* tmp = std::getenv("TMPDIR");
    const std::string disk = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
    std::vector<place> places;
    struct statfs shm {};
    if (statfs("/dev/shm", &shm) == 0 && shm.f_type == 0x01021994 /* TMPFS_MAGIC */) places.push_back({"tmpfs", "/dev/shm"});
    else std::printf("tmpfs: not run (no tmpfs at /dev/shm)\n");
    if (!quick || places.empty()) places.push_back({"disk", disk});
    const char* fd_program = have_program("fdfind") ? "fdfind" : have_program("fd") ? "fd" : nullptr;
    const int matching = (files + 1) / 2;

    std::printf("explorer's scan of one directory of %d files, %d matching *.exe, %d rounds each "
                "(median, low-high)\n",
                files, matching, rounds);
    if (fd_program == nullptr) std::printf("fd: not run (install fd-find)\n");
    int failures = 0;
    for (const place& at : places) {
        std::string base = at.base + "/explorer-scan-XXXXXX";
        if (mkdtemp(base.data()) == nullptr) {
            std::perror(base.c_str());
            return 1;
        }
        const std::string dir = base + "/files", empty = base + "/empty";
        if (!make_files(dir, files) || mkdir(empty.c_str(), 0755) != 0) {
            std::perror(dir.c_str());
            std::system(("rm -rf '" + base + "'").c_str());
            return 1;
        }
        std::vector<double> ours, finds, fds;
        long rss = 0, empty_rss = 0, find_rss = 0, fd_rss = 0;
        std::size_t find_lines = 0, fd_lines = 0;
        bool listed = true;
        // Round 0 warms the caches and is not counted.
        for (int r = 0; r <= rounds; ++r) {
            // No return path: after the list, Esc ends explorer (status 1).
            const run_result e = run({EXPLORER_PROGRAM, "", "DD"}, {"KAVRIL_DRIVE_D=" + dir}, "\x1b");
            listed = listed && e.status == 1 && shows_first_eight(e.output);
            const run_result none = run({EXPLORER_PROGRAM, "", "DD"}, {"KAVRIL_DRIVE_D=" + empty}, "\x1b");
            const run_result f = run({"find", dir, "-maxdepth", "1", "-iname", "*.exe"}, {}, "");
            find_lines = f.lines;
            run_result d;
            if (fd_program != nullptr) {
                d = run({fd_program, "-j1", "-u", "--max-depth", "1", "-g", "*.exe", dir}, {}, "");
                fd_lines = d.lines;
            }
            if (r == 0) continue;
            ours.push_back(e.ms);
            finds.push_back(f.ms);
            if (fd_program != nullptr) fds.push_back(d.ms);
            rss = std::max(rss, e.max_rss_kib);
            empty_rss = std::max(empty_rss, none.max_rss_kib);
            find_rss = std::max(find_rss, f.max_rss_kib);
            fd_rss = std::max(fd_rss, d.max_rss_kib);
        }
        const figures o = spread(ours), t = spread(finds);
        const double per_file = static_cast<double>(rss - empty_rss) * 1024.0 / files;
        std::printf("\n%s (%s)\n", at.label, dir.c_str());
        std::printf("  %-9s %8.1f ms  (%.1f-%.1f)  peak %6ld KiB, %ld KiB above an empty directory: %.1f bytes a file\n",
                    "explorer", o.median, o.low, o.high, rss, rss - empty_rss, per_file);
        std::printf("  %-9s %8.1f ms  (%.1f-%.1f)  peak %6ld KiB  explorer/find %.2fx\n", "find", t.median, t.low,
                    t.high, find_rss, o.median / t.median);
        double fd_ratio = 0;
        if (fd_program != nullptr) {
            const figures d = spread(fds);
            fd_ratio = o.median / d.median;
            std::printf("  %-9s %8.1f ms  (%.1f-%.1f)  peak %6ld KiB  explorer/fd %.2fx\n", "fd -j1", d.median, d.low,
                        d.high, fd_rss, fd_ratio);
        }
        if (quick)
            std::printf("  goals: not judged on a quick run's few files\n");
        else
            std::printf("  goals: at most 0.80x find's time %s, at most 0.90x fd's %s, at most 32 bytes a file %s\n",
                        o.median <= 0.8 * t.median ? "met" : "NOT met",
                        fd_program == nullptr ? "not run" : fd_ratio <= 0.9 ? "met" : "NOT met",
                        per_file <= 32 ? "met" : "NOT met");
        if (corrupt) ++find_lines;
        const auto expected = static_cast<std::size_t>(matching);
        if (!listed) {
            std::printf("WRONG: explorer did not show D:\\APROGR~1.EXE to ~8.EXE first or did not end with status 1\n");
            failures = 1;
        }
        if (find_lines != expected) {
            std::printf("WRONG: find listed %zu files, %zu expected\n", find_lines, expected);
            failures = 1;
        }
        if (fd_program != nullptr && fd_lines != expected) {
            std::printf("WRONG: fd listed %zu files, %zu expected\n", fd_lines, expected);
            failures = 1;
        }
        std::system(("rm -rf '" + base + "'").c_str());
    }
    return failures;
}
