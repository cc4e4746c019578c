// A kavril started straight into its main menu with the number tools'
// texts worded as shipped, on the simulated machine.
#pragma once

#include <string>
#include <vector>

#include "kavril/kavril.h"
#include "platform/sim/sim.h"
#include "kavril_drive.h"
#include "prepared_text_file.h"

namespace number_tools_test {

inline std::vector<std::pair<int, std::string>> number_texts() {
    return {
        {4, "Item 1\xFFItem 2\xFFItem 3\xFFItem 4\xFFItem 5\xFFItem 6\xFFItem 7\xFFItem 8\xFFItem 9\xFF"
            "Item A\xFFItem B\xFFItem C\xFF"},
        {156, "\nKey:next Esc:leave"},
        {46, "NUMBER TOOLS\nF1 factorize\nF2 base conversion\nF3 Euclid division\nF4 GCD and LCM\nEsc back"},
        {106, "FACTORIZE\nNumber:\n"},
        {107, "%s"},
        {108, "%s"},
        {109, "Divisor %s"},
        {110, "%s x\n%s"},
        {111, "\nNot a prime."},
        {112, "Prime number"},
        {113, "= %s\nx %s\n+ %s"},
        {114, "\nF:factors F2:new\nF6:quit"},
        {115, "%s^%d"},
        {116, "Neither prime nor\ncomposite"},
        {117, " ["},
        {118, "%s/%s]"},
        {119, "%ld divisors (D)"},
        {120, "Building list..."},
        {121, "Not enough memory"},
        {122, "Sorting list..."},
        {123, "%-19s\n"},
        {124, "%-19s\n"},
        {125, "F2:new F6:quit"},
        {126, "BASE CONVERSION\nN="},
        {127, "\nBase: "},
        {128, "\nPrecision lost:\n%s"},
        {129, "\nF2:new F6:quit"},
        {130, "EUCLIDEAN DIVISION   a = b x q + r, with 0 <= r < |b|"},
        {131, "EUCLID DIVISION"},
        {132, "a: "},
        {133, "\nb: "},
        {134, "\nF2:new F6:quit"},
        {135, "GCD AND LCM"},
        {136, "a: "},
        {137, "\nb: "},
        {138, "\nGCD(%s,%s)=%s"},
        {139, "\nLCM=%s"},
        {140, "\nF2:new F6:quit"},
        {141, "                   "},
        {164, "\n%s = %s x %s + %s"},
        {165, "\n%s=%sx%s+%s"},
        {166, "\nDivision by zero"},
        {167, "\nCheck failed: the\nnumbers are too big"},
        {168, "\nNot whole numbers"},
        {169, "\nInput cancelled"},
        {170, "\n|LCM| above 2^64-1"},
    };
}

struct scenario : test_support::kavril_drive {
    explicit scenario(int width = 21, int height = 8)
        : kavril_drive(test_support::prepared_text_file(test_support::texts_with(251, number_texts())), width, height) {}
    // Each key is pressed a minute after the one before it (the work of a
    // tool takes far fewer polls of the keyboard), except the keys whose
    // places are listed in `at_once`, which are waiting at once.
    sim::outcome run(std::vector<dos::key_code> k, std::initializer_list<std::size_t> at_once = {}) {
        m.keys = std::move(k);
        m.idle_before.clear();
        for (std::size_t i = 0; i < m.keys.size(); ++i) m.idle_before[i] = 60'000;
        for (const std::size_t i : at_once) m.idle_before.erase(i);
        return sim::run(m, kavril_main, {"0", "nosplash"});
    }
};

}  // namespace number_tools_test
