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
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.text), c.keys) << c.text;
}

}  // namespace
