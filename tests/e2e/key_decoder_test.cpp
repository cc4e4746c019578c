// The key decoder on its own: byte streams cut where a terminal's timing can
// cut them (the pause after a lone Esc, a sequence split across reads), and
// the terminal's own sequences from terminfo.
#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dos::host::key_decoder;

// Feeds `script`; a '|' stands for the escape delay running out (a flush).
std::vector<unsigned> decode(key_decoder& d, const std::string& script) {
    std::vector<unsigned> codes;
    auto take = [&](const dos::host::decoded_keys& k) {
        for (int i = 0; i < k.count; ++i) codes.push_back(k.codes[static_cast<std::size_t>(i)]);
    };
    for (char c : script) {
        if (c == '|')
            take(d.flush());
        else
            take(d.feed(static_cast<std::uint8_t>(c)));
    }
    return codes;
}

TEST(KeyDecoder, PausesAndBrokenSequences) {
    struct decoding {
        const char* name;
        std::string script;
        std::vector<unsigned> codes;
    };
    const decoding cases[] = {
        {"lone Esc", "\x1B|", {0x011B}},
        {"Esc, pause, letter", "\x1B|a", {0x011B, 0x1E61}},
        {"ESC [ alone is Alt+[", "\x1B[|", {0x1A00}},
        {"ESC O alone is Alt+O ([OPTN])", "\x1BO|", {0x3A00}},
        {"ESC O then Enter", "\x1BO\r", {0x3A00, 0x1C0D}},
        {"a sequence cut short is dropped", "\x1B[1;|a", {0x1E61}},
        {"a sequence broken by a new one", "\x1B[12\x1B[A", {0x4800}},
        {"a sequence broken by a control byte", "\x1B[12\r", {0x1C0D}},
        {"too long a sequence", "\x1B[" + std::string(40, '1') + "~a", {0x1E61}},
        {"a character cut short", "\xC3|\xA9" "a", {0x1E61}},
        {"no pause inside a sequence", "\x1B[1;5A", {0x8D00}},
        {"a pause is only due while one is open", "a|b", {0x1E61, 0x3062}},
    };
    for (const decoding& c : cases) {
        SCOPED_TRACE(c.name);
        key_decoder d;
        EXPECT_EQ(decode(d, c.script), c.codes);
        EXPECT_FALSE(d.pending());
    }
}

TEST(KeyDecoder, TerminalsOwnSequencesComeFirst) {
    key_decoder d;
    EXPECT_TRUE(d.add_sequence("\x1B[25~", 0x5600));  // Shift+F3 on some consoles
    EXPECT_TRUE(d.add_sequence("\x1B[11~", 0x5400));  // replaces the built-in F1
    EXPECT_TRUE(d.add_sequence("\x1B[[B", 0x3C00));
    EXPECT_FALSE(d.add_sequence("\x7F", 0x0E08));  // not an escape sequence
    EXPECT_FALSE(d.add_sequence("\x1Bx", 0x2D00));  // the decoder could never complete it
    EXPECT_EQ(decode(d, "\x1B[25~\x1B[11~\x1B[[B\x1B[12~"), (std::vector<unsigned>{0x5600, 0x5400, 0x3C00, 0x3C00}));
}

}  // namespace
