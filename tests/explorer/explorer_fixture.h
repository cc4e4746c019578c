// A simulated machine for explorer: drive C holds kavril (the program to
// hand back to) and explorer; further drives are temporary directories.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explorer/explorer.h"
#include "platform/sim/sim.h"

namespace explorer_test {

inline const std::string kavril_path = "C:\\KAVRIL\\KAVRIL.EXE";

struct explorer_machine {
    sim::temp_dir c;
    std::map<char, std::unique_ptr<sim::temp_dir>> drives;
    sim::machine m;

    explicit explorer_machine(int width = 21, int height = 8) {
        m.drive_c = c.path;
        m.width = width;
        m.height = height;
        m.program_path = "C:\\KAVRIL\\EXPLORER.EXE";
        c.write("KAVRIL/KAVRIL.EXE", "kavril");
        c.write("KAVRIL/EXPLORER.EXE", "explorer");
    }
    // Drive `letter`, created on first use.
    sim::temp_dir& drive(char letter) {
        auto& d = drives[letter];
        if (!d) {
            d = std::make_unique<sim::temp_dir>();
            m.more_drives[letter] = d->path;
        }
        return *d;
    }
    sim::outcome run(std::vector<dos::key_code> keys, const std::vector<std::string>& args) {
        m.keys = std::move(keys);
        return sim::run(m, explorer_main, args);
    }
};

// A list row as the window shows it: its letter, two spaces, the entry.
inline std::string list_row(char letter, const std::string& path) { return std::string(1, letter) + "  " + path; }

}  // namespace explorer_test
