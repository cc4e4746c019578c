// explorer scanning a drive whose directory holds many files with long
// host names (so that each gets an 8.3 alias) and listing them, beside
// `find DIR -maxdepth 1 -iname PATTERN` on the same directory, in one run.
// Both are whole program runs: explorer reads one Esc from a pipe after its
// list is shown; find's output goes to a pipe that is counted.
//
// Prints figures; it never passes or fails on time, but fails when explorer
// does not list the first file by its 8.3 alias or does not end as told, or
// when find does not find every file made.
//
//   explorer_scan_bench [files [runs]] [--quick] [--corrupt]
//     default 100000 files, 5 runs; --quick: 2000 files, 1 run, for the
//     result checks; --corrupt miscounts find's answer by one, so that the
//     check must fail
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool make_files(const std::string& dir, int count) {
    if (mkdir(dir.c_str(), 0755) != 0) return false;
    char name[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s/a program with a rather long name, number %06d.exe", dir.c_str(), i);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        close(fd);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 100000;
    int runs = 5;
    bool corrupt = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            files = 2000;
            runs = 1;
        } else if (std::strcmp(argv[i], "--corrupt") == 0) {
            corrupt = true;
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    if (numbers.size() > 0) files = numbers[0];
    if (numbers.size() > 1) runs = std::max(1, numbers[1]);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/explorer-scan-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("explorer's scan of one directory, pattern *.exe, %d runs each (median)\n\n", runs);
    std::printf("%9s  %12s  %12s  %7s  %14s  %10s  %12s\n", "files", "explorer ms", "find ms", "ratio", "explorer RSS",
                "per file", "find RSS");
    std::vector<int> sizes;
    for (int n : {files / 4, files / 2, files})
        if (n > 0 && (sizes.empty() || sizes.back() != n)) sizes.push_back(n);
    int failures = 0;
    for (int n : sizes) {
        const std::string dir = base + "/d" + std::to_string(n);
        if (!make_files(dir, n)) {
            std::perror(dir.c_str());
            failures = 1;
            break;
        }
        std::vector<double> ours, theirs;
        long rss = 0, find_rss = 0;
        std::size_t found_lines = 0;
        bool listed = true;
        for (int r = 0; r < runs; ++r) {
            // No return path: after the list, Esc ends explorer (status 1).
            const run_result e = run({EXPLORER_PROGRAM, "", "DD"}, {"KAVRIL_DRIVE_D=" + dir}, "\x1b");
            listed = listed && e.status == 1 && e.output.find("A  D:\\APROGR~1.EXE") != std::string::npos;
            ours.push_back(e.ms);
            rss = std::max(rss, e.max_rss_kib);
            const run_result f = run({"find", dir, "-maxdepth", "1", "-iname", "*.exe"}, {}, "");
            found_lines = f.lines;
            theirs.push_back(f.ms);
            find_rss = std::max(find_rss, f.max_rss_kib);
        }
        const double o = median(ours);
        const double t = median(theirs);
        std::printf("%9d  %12.1f  %12.1f  %6.2fx  %10ld KiB  %8.0f B  %8ld KiB\n", n, o, t, o / t, rss,
                    static_cast<double>(rss) * 1024.0 / n, find_rss);
        if (corrupt) ++found_lines;
        const std::size_t expected = static_cast<std::size_t>(n);
        if (!listed) {
            std::printf("WRONG: explorer did not list D:\\APROGR~1.EXE first or did not end with status 1\n");
            failures = 1;
        }
        if (found_lines != expected) {
            std::printf("WRONG: find listed %zu files, %zu expected\n", found_lines, expected);
            failures = 1;
        }
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    rmdir(base.c_str());
    return failures;
}
