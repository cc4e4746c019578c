// The start of every kavril scenario: a simulated machine of the given
// screen whose drive C, a temporary folder, holds the given text file as
// kavril's K_TEXT.DAT.
#pragma once

#include <string>

#include "platform/sim/sim.h"

namespace test_support {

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
