// The key files that both the DOS test mode and dos_sim read.
#include "platform/dos16/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint16_t> read_all(const std::string& text) {
    dos16::key_script script{text.data(), text.size()};
    std::vector<std::uint16_t> keys;
    std::uint16_t k;
    while (script.next(k)) keys.push_back(k);
    return keys;
}

// Every item as text: "k1C0D", "w40", "s", "r16384"; "!" where reading stops
// before the end.
std::string items(const std::string& text) {
    dos16::key_script script{text.data(), text.size()};
    std::string all;
    dos16::script_item item;
    char one[16];
    while (script.next(item)) {
        switch (item.kind) {
        case dos16::script_item::key: std::snprintf(one, sizeof one, "k%04X ", item.code); break;
        case dos16::script_item::wait: std::snprintf(one, sizeof one, "w%u ", static_cast<unsigned>(item.number)); break;
        case dos16::script_item::screen: std::snprintf(one, sizeof one, "s "); break;
        case dos16::script_item::random_value: std::snprintf(one, sizeof one, "r%u ", static_cast<unsigned>(item.number)); break;
        }
        all += one;
    }
    if (script.at < script.size) all += "!";
    return all;
}

TEST(dos_key_script, codes_strings_and_comments) {
    const struct {
        std::string text;
        std::vector<std::uint16_t> keys;
    } cases[] = {
        {"0A39 011b\r\n1C0D", {0x0A39, 0x011B, 0x1C0D}},
        {"# a comment 1C0D\n5000 # another\n4800", {0x5000, 0x4800}},
        {"\"Ab 1\" 1C0D", {0x1E41, 0x3062, 0x3920, 0x0231, 0x1C0D}},
        {"\"#\"", {0x0423}},      // a "#" inside a string is typed
        {"3B00 12345 1C0D", {0x3B00}},  // more than four digits: the file ends there
        {"0A39 XYZ", {0x0A39}},
        {"wait 3 011B screen 1C0D", {0x011B, 0x1C0D}},  // the directives are no keys
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.text), c.keys) << c.text;
}

TEST(dos_key_script, waits_kept_screens_and_random_numbers) {
    const struct {
        std::string text, items;
    } cases[] = {
        {"\"1\" wait 40 screen 011B", "k0231 w40 s k011B "},
        {"random 0 16384 32767\n1C0D", "r0 r16384 r32767 k1C0D "},  // the list ends with its line
        {"random 5 # the rest is a comment\n10", "r5 k0010 "},
        {"wait 1C0D", "!"},       // a wait counts in decimal
        {"wait 1234567890", "!"},  // too long
        {"random 12A", "!"},
        {"sreen 1C0D", "!"},      // no such directive
    };
    for (const auto& c : cases) EXPECT_EQ(items(c.text), c.items) << c.text;
}

}  // namespace
