// Runs one program of a DOS scenario on the simulated machine, with the
// same key file and the same drive as the run in DOSBox, and prints its
// screens in the form the DOS backend's test mode writes them: each screen
// the key file asks to keep ("screen at key N" and its rows), then a line
// saying how the run ended and every row of the final screen. Rows show
// what a PC shows of the program's window: a calculator two-byte character
// is one cell there, the scroll marks as arrows and any other as a square.
//
//   dos_sim_<program> --drive DIR --screen WxH [--keypos N] KEYFILE PATH [ARG...]
//
// PATH is the program's DOS path (argument 0), DIR the host directory that
// is drive C: (used as it is; files the program writes stay there). When
// the program replaces itself with another of the toolkit's programs, the
// run goes on in that program's tool with the keys that are left, as the
// DOS programs go on in DOSBox. Each tool is linked with its program's
// own entry point (program_main) and flags.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos16/key_script.h"
#include "platform/pc_keys.h"
#include "platform/sim/sim.h"

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dos_sim_<program> --drive DIR --screen WxH [--keypos N] KEYFILE PATH [ARG...]\n");
    std::exit(2);
}

// A row as the PC's text screen shows it (the DOS console's glyphs).
std::string shown_row(const dos::screen_model& screen, int row) {
    std::string bytes;
    for (int column = 1; column <= screen.width; ++column) {
        const dos::cell c = screen.at(column, row);
        bytes += static_cast<char>(c <= 0xFF ? c : c == 0xF69E ? 0x18 : c == 0xF69F ? 0x19 : 0xFE);
    }
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return bytes;
}

void print_screen(const dos::screen_model& screen) {
    for (int r = 1; r <= screen.height; ++r) std::printf("%s\n", shown_row(screen, r).c_str());
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The tool for a program that took over, beside this one; "" if none.
std::string tool_for(const std::string& dos_path, const char* self) {
    std::string name = upper(dos_path.substr(dos_path.find_last_of("\\:") + 1));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    std::string tool = self;
    tool = tool.substr(0, tool.find_last_of('/') + 1) + "dos_sim_";
    for (char c : name) tool += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return access(tool.c_str(), X_OK) == 0 ? tool : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::string drive, screen = "21x8";
    std::size_t keypos = 0;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string option = argv[i];
        if (option == "--drive") drive = argv[i + 1];
        else if (option == "--screen") screen = argv[i + 1];
        else if (option == "--keypos") keypos = std::stoul(argv[i + 1]);
        else usage();
    }
    if (drive.empty() || argc - i < 2) usage();
    const std::string key_file = argv[i];
    sim::machine m;
    m.drive_c = drive;
    m.program_path = argv[i + 1];
    if (std::sscanf(screen.c_str(), "%dx%d", &m.width, &m.height) != 2) usage();
    std::vector<std::string> args(argv + i + 2, argv + argc);

    std::ifstream in(key_file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dos_sim: cannot read %s\n", key_file.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string keys_text = text.str();
    dos16::key_script script{keys_text.data(), keys_text.size()};
    dos16::script_item item;
    std::size_t k = 0;  // keys of the file so far
    unsigned looks = 0;
    bool keep = false;
    while (script.next(item)) {
        switch (item.kind) {
        case dos16::script_item::key:
            if (k >= keypos) {
                if (looks > 0) m.looks_before[m.keys.size()] = looks;
                if (keep) m.keep_screen_before.insert(m.keys.size());
                // On DOS the key goes through the BIOS's keyboard service.
                m.keys.push_back(dos::pc::from_enhanced_bios(item.code));
            }
            looks = 0;
            keep = false;
            ++k;
            break;
        case dos16::script_item::wait: looks += item.number; break;
        case dos16::script_item::screen: keep = true; break;
        case dos16::script_item::random_value:
            // The DOS test mode keeps 64 values of 16 bits.
            if (item.number > 65535 || m.random_values.size() == 64) {
                std::fprintf(stderr, "dos_sim: %s: random numbers are 0 to 65535, at most 64\n", key_file.c_str());
                return 2;
            }
            m.random_values.push_back(static_cast<int>(item.number));
            break;
        }
    }
    if (script.at < script.size) {
        std::fprintf(stderr, "dos_sim: %s: not a key file item at byte %zu\n", key_file.c_str(), script.at);
        return 2;
    }
    if (looks > 0 || keep) {
        std::fprintf(stderr, "dos_sim: %s: \"wait\" and \"screen\" need a key after them\n", key_file.c_str());
        return 2;
    }

    const sim::outcome run = sim::run(m, program_main, args);
    for (const auto& [key, screen] : run.kept_screens) {
        std::printf("screen at key %zu\n", keypos + key);
        print_screen(screen);
    }
    if (run.how == sim::ending::replaced) {
        const std::string next = tool_for(run.replaced_by, argv[0]);
        if (!next.empty()) {
            const std::string used = std::to_string(keypos + m.keys.size() - run.keys_left);
            std::vector<std::string> words = {next, "--drive", drive, "--screen", screen, "--keypos", used, key_file,
                                              run.replaced_by};
            words.insert(words.end(), run.replace_args.begin() + (run.replace_args.empty() ? 0 : 1),
                         run.replace_args.end());
            std::vector<char*> next_argv;
            for (std::string& w : words) next_argv.push_back(w.data());
            next_argv.push_back(nullptr);
            std::fflush(stdout);
            execv(next.c_str(), next_argv.data());
            std::perror("dos_sim: exec");
            return 2;
        }
    }
    switch (run.how) {
    case sim::ending::exited: std::printf("exit %d\n", run.status & 0xFF); break;
    case sim::ending::out_of_keys: std::printf("out of keys\n"); break;
    case sim::ending::replaced: std::printf("replaced %s\n", run.replaced_by.c_str()); break;
    case sim::ending::crashed: std::printf("crashed %d\n", run.status); break;
    }
    print_screen(run.screen);
    return 0;
}
