// The key decoder on its own: byte streams cut where a terminal's timing can
// cut them (the pause after a lone Esc, a sequence split across reads), and
// the terminal's own sequences from terminfo.
#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/pc_keys.h"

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

// One key table for both builds: a PC key read on DOS from the BIOS's
// enhanced keyboard gives the code that the same key gives on a terminal.
TEST(KeyDecoder, DosEnhancedKeyboardGivesTheSameCodes) {
    struct same_key {
        const char* name;
        unsigned bios;  // as int 16h, 10h gives it
        std::string terminal;
    };
    const same_key cases[] = {
        {"Alt+A", 0x1E00, "\x1B" "a"},      {"Alt+S", 0x1F00, "\x1B" "s"},   {"Alt+C", 0x2E00, "\x1B" "c"},
        {"Alt+O", 0x1800, "\x1B" "o"},      {"Alt+V", 0x2F00, "\x1B" "v"},   {"Alt+Q", 0x1000, "\x1B" "q"},
        {"Alt+N", 0x3100, "\x1B" "n"},      {"Alt+-", 0x8200, "\x1B-"},      {"Alt+6", 0x7D00, "\x1B" "6"},
        {"Alt+Enter", 0x1C00, "\x1B\r"},    {"Alt+X", 0x2D00, "\x1B" "x"},   {"Alt+1", 0x7800, "\x1B" "1"},
        {"Alt+Backspace", 0x0E00, "\x1B\x7F"}, {"Alt+Tab", 0xA500, "\x1B\t"},
        {"F1", 0x3B00, "\x1BOP"},           {"Alt+F1", 0x6800, "\x1B[1;3P"}, {"F11", 0x8500, "\x1B[23~"},
        {"F12", 0x8600, "\x1B[24~"},        {"Shift+F11", 0x8700, "\x1B[23;2~"}, {"Ctrl+F12", 0x8A00, "\x1B[24;5~"},
        {"grey Up", 0x48E0, "\x1B[A"},      {"grey Del", 0x53E0, "\x1B[3~"}, {"Ctrl+grey Left", 0x73E0, "\x1B[1;5D"},
        {"Alt+grey Up", 0x9800, "\x1B[1;3A"}, {"keypad Enter", 0xE00D, "\x1BOM"}, {"keypad /", 0xE02F, "\x1BOo"},
        {"keypad 8", 0x4838, "\x1BOx"},     {"a", 0x1E61, "a"},               {"Ctrl+A", 0x1E01, "\x01"},
        {"Backspace", 0x0E08, "\x7F"},      {"Esc", 0x011B, "\x1B"},
    };
    for (const same_key& c : cases) {
        SCOPED_TRACE(c.name);
        key_decoder d;
        EXPECT_EQ(decode(d, c.terminal + "|"), std::vector<unsigned>{dos::pc::from_enhanced_bios(c.bios)});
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
