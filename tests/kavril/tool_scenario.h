// kavril on the simulated machine, started past its splash with a text file
// of the given texts (the main menu of 12 items is added), so that a test
// reaches a tool through its menu key as a user does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace tool_test {

struct scenario : test_support::kavril_drive {
    explicit scenario(std::vector<std::pair<int, std::string>> texts, int width = 21, int height = 8)
        : kavril_drive(with_menu(std::move(texts)), width, height) {}
    static std::string with_menu(std::vector<std::pair<int, std::string>> texts) {
        texts.emplace_back(4, test_support::menu_of(12));
        return test_support::prepared_text_file(test_support::texts_with(251, texts));
    }
    sim::outcome run(std::vector<dos::key_code> keys) {
        m.keys = std::move(keys);
        return sim::run(m, kavril_main, {"0", "nosplash"});
    }
};

}  // namespace tool_test
