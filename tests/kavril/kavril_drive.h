// The start of every kavril scenario: a simulated machine of the given
// screen whose drive C, a temporary folder, holds the given text file as
// kavril's K_TEXT.DAT; and the main menu those files are given.
#pragma once

#include <string>

#include "platform/sim/sim.h"

namespace test_support {

// A main menu of the given number of items, "Item 1" on.
inline std::string menu_of(int items) {
    std::string text;
    for (int i = 1; i <= items; ++i) text += "Item " + std::to_string(i) + "\xFF";
    return text;
}

struct kavril_drive {
    sim::temp_dir drive;
    sim::machine m;
    explicit kavril_drive(const std::string& text_file, int width = 21, int height = 8) {
        m.drive_c = drive.path;
        m.width = width;
        m.height = height;
        drive.write("KAVRIL/K_TEXT.DAT", text_file);
    }
};

}  // namespace test_support
