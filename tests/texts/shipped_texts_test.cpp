// The shipped K_TEXT.DAT against the catalog of what each text takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kavril/text_catalog.h"
#include "platform/sim/sim.h"
#include "run_tool.h"
#include "textres/layout.h"
#include "textres/print_text.h"
#include "textres/reader.h"

namespace {

namespace layout = textres::layout;
using textres::arg_kind;

// The views in texts point into bytes, so they are good only as long as that buffer stays alive
// and unchanged.
struct text_file {
    std::string bytes;
    std::vector<std::string_view> texts;
    std::string fault;  // what breaks the prepared layout; empty when nothing
};

// Checks the file from the outside in: header, table and marker line, then each entry against the
// body. The first fault ends the work, so texts may be empty or partial whenever fault is set.
text_file load(const std::string& path) {
    text_file file;
    file.bytes = texts_test::read_file(path);
    const std::string& b = file.bytes;
    if (b.size() < layout::header_size) {
        file.fault = "no header in " + path;
        return file;
    }
    const layout::header h = layout::read_header(b.data());
    const std::size_t count = h.table_size / layout::entry_size;
    // The body follows the 4 header bytes, the table and the 10-byte marker line: with two texts
    // the table takes 12 bytes and the body starts at 26.
    const std::uint32_t body = layout::body_start(h.table_size);
    // The size is tested before the compare, which would throw if the table ran past the end of
    // the file. It also keeps every entry read in the loop below inside the file.
    if (h.table_size % layout::entry_size != 0 || b.size() < body ||
        b.compare(layout::table_offset + h.table_size, layout::marker_line_size, layout::marker_line) != 0) {
        file.fault = "no table and marker line";
        return file;
    }
    // Setting a fault here also keeps the loop below from running, since its condition tests
    // fault.
    if (b.size() >= layout::file_limit) file.fault = "file of 64 KiB or more";
    std::uint16_t longest = 0;
    for (std::size_t k = 0; k < count && file.fault.empty(); ++k) {
        const layout::entry e = layout::read_entry(b.data() + layout::table_offset + k * layout::entry_size);
        const std::size_t end = std::size_t{e.position} + e.length;
        // The order of the tests matters: the position and end are known to lie in the file before
        // b is indexed with them. The position must be greater than body because the "@" comes
        // before it: with a body at 26, the earliest text is at 27.
        if (e.number != k || e.position <= body || end >= b.size() || b[e.position - 1u] != layout::text_open ||
            b[end] != layout::text_close) {
            file.fault = "entry " + std::to_string(k) + " does not describe a text in the body";
            break;
        }
        const std::string_view text(b.data() + e.position, e.length);
        // readtxt hands a text out as a C string, so a NUL inside would cut it short when printed.
        if (text.find('\0') != std::string_view::npos) file.fault = "text " + std::to_string(k) + " holds a NUL";
        longest = std::max(longest, e.length);
        file.texts.push_back(text);
    }
    // opentxt sizes buftxt from this header word, and readtxt cuts a text to that size, so too
    // small a value would lose the end of the longest text.
    if (file.fault.empty() && h.max_length != longest) file.fault = "header's longest length is not the longest";
    return file;
}

// Loaded on the first call and kept until the program ends, so the tests share one copy and may
// hold views into it.
const text_file& shipped() {
    static const text_file file = load(KTEXT_PATH);
    return file;
}

// Empty parts are kept, so n separators give n + 1 parts: "a\n\nb" splits into "a", "" and "b",
// and an empty text gives one empty part. The tests below count line ends and menu items from
// this.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Screen cells a line takes: "%%" of a format is one, so is a calculator
// two-byte character.
std::size_t cells(std::string_view line, bool format) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < line.size(); ++i, ++n) {
        const auto byte = static_cast<std::uint8_t>(line[i]);
        const bool pair = (format && line[i] == '%') || byte == 0xF6 || byte == 0xF7;
        // Skips the second byte of a pair, so "50%%" takes 3 cells as a format and 4 as a plain
        // line. A first byte with nothing after it still counts as one cell.
        if (pair && i + 1 < line.size()) ++i;
    }
    return n;
}

// The array has one slot more than a format may use, so a text with one conversion too many is
// reported with its real count rather than as -1.
int conversions(std::string_view text, std::array<arg_kind, max_text_args + 1>& kinds) {
    return textres::parse_conversions(text, kinds);
}

class ShippedTexts : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test reads texts from a
    // file that failed the layout checks.
    void SetUp() override { ASSERT_EQ(shipped().fault, ""); }
    static std::string_view text(std::uint16_t n) { return shipped().texts[n]; }
};

TEST_F(ShippedTexts, FileHoldsOneTextPerNumber) { EXPECT_EQ(shipped().texts.size(), text_count); }

TEST_F(ShippedTexts, FormatsTakeExactlyTheirArgumentsAndPlainTextsHaveNoConversions) {
    // Must hold before the loop, because text(n) indexes the vector without a bounds check.
    ASSERT_EQ(shipped().texts.size(), text_count);
    for (std::uint16_t n = 0; n < text_count; ++n) {
        const text_use& use = text_use_of(n);
        std::array<arg_kind, max_text_args + 1> kinds{};
        const int found = conversions(text(n), kinds);
        switch (use.kind) {
        case text_kind::format:
            // A -1 from parse_conversions, for a conversion that would be printed literally, fails
            // here too. Stopping at a mismatch keeps the loop below to kinds that were really
            // filled in.
            ASSERT_EQ(found, use.count) << "text " << n << ": \"" << text(n) << "\"";
            for (std::size_t k = 0; k < use.count; ++k)
                EXPECT_EQ(kinds[k], use.args[k]) << "text " << n << ", conversion " << k;
            break;
        case text_kind::line:
            // Written as it stands: a "%" would read differently if it were
            // ever printed as a format, so plain lines hold none.
            EXPECT_EQ(text(n).find('%'), std::string_view::npos) << "text " << n;
            break;
        case text_kind::unused:
            EXPECT_TRUE(text(n).empty()) << "text " << n << " is never fetched: \"" << text(n) << "\"";
            break;
        // Menus and data texts are checked by tests of their own further down.
        case text_kind::menu:
        case text_kind::data:
            break;
        }
    }
}

TEST_F(ShippedTexts, MenusHoldTheirItemsEachEndedByFF) {
    for (std::uint16_t n = 0; n < text_count; ++n) {
        const text_use& use = text_use_of(n);
        if (use.kind != text_kind::menu) continue;
        const std::string_view menu = text(n);
        // Fatal, because back() on an empty view is undefined.
        ASSERT_FALSE(menu.empty()) << "menu " << n;
        EXPECT_EQ(static_cast<std::uint8_t>(menu.back()), 0xFF) << "menu " << n << " must end its last item";
        // The closing 0xFF leaves an empty last part: two items, each followed by 0xFF, split into
        // three parts, and two remain once the last is dropped.
        std::vector<std::string_view> items = split(menu, '\xFF');
        items.pop_back();  // what follows the last 0xFF
        EXPECT_EQ(items.size(), use.count) << "menu " << n;
        for (const std::string_view item : items) {
            EXPECT_FALSE(item.empty()) << "menu " << n;
            EXPECT_LE(item.size(), 19u) << "menu " << n << ": \"" << item << "\"";
            EXPECT_EQ(item.find('\n'), std::string_view::npos) << "menu " << n;
        }
    }
}

TEST_F(ShippedTexts, DataTextsHoldWhatTheProgramsUse) {
    // 1: the drive range, one or two letters, the first not after the second.
    const std::string_view range = text(1);
    // Fatal, because front() and back() below need at least one letter.
    ASSERT_GE(range.size(), 1u);
    ASSERT_LE(range.size(), 2u);
    for (const char c : range) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << range;
    // With a single letter both ends are the same character, so the test holds.
    EXPECT_LE(range.front(), range.back());

    // 17: explorer's file name, an 8.3 name with no directory.
    const std::vector<std::string_view> name = split(text(17), '.');
    ASSERT_LE(name.size(), 2u) << text(17);
    EXPECT_GE(name[0].size(), 1u);
    EXPECT_LE(name[0].size(), 8u);
    if (name.size() == 2) {
        EXPECT_LE(name[1].size(), 3u);
    }
    // The accepted characters leave out the colon and both slashes, and that is what rules out a
    // drive or directory.
    for (const std::string_view part : name)
        for (const char c : part)
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '~')
                << text(17);

    // 3: an environment entry, NAME=value.
    const std::string_view entry = text(3);
    const std::size_t equals = entry.find('=');
    ASSERT_NE(equals, std::string_view::npos) << entry;
    // An "=" in first place would mean an empty name.
    EXPECT_GT(equals, 0u);
    for (const char c : entry.substr(0, equals))
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << entry;
    EXPECT_EQ(entry.find('\n'), std::string_view::npos);
}

TEST_F(ShippedTexts, LinesFitTheScreenWhereTheyArePrinted) {
    for (std::uint16_t n = 0; n < text_count; ++n) {
        const text_use& use = text_use_of(n);
        if (use.kind != text_kind::format && use.kind != text_kind::line) continue;
        const bool format = use.kind == text_kind::format;
        const std::vector<std::string_view> lines = split(text(n), '\n');

        // A line end past the bottom row scrolls the screen; a plain line gets
        // one more after it.
        const std::size_t line_ends = lines.size() - 1 + (format ? 0 : 1);
        if (use.line_ends != any_line_ends) {
            EXPECT_LE(line_ends, use.line_ends) << "text " << n << " has too many line ends";
        }

        // Lines whose width depends on their arguments are not measured.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Only the first line starts at the catalog's column; a line end takes the others back
            // to column 1. A catalog column of 0 leaves the first line unmeasured.
            const std::size_t column = i == 0 ? use.column : 1;
            std::array<arg_kind, max_text_args + 1> kinds{};
            // Column 0 has to be skipped before the subtraction below, which is unsigned. A line
            // whose conversions cannot be parsed gives -1 and is skipped as well.
            if (column == 0 || (format && conversions(lines[i], kinds) != 0)) continue;
            // A line of 10 cells starting at column 5 ends in column 14, which is 5 - 1 + 10, and
            // that must not exceed the width.
            EXPECT_LE(column - 1 + cells(lines[i], format), use.width)
                << "text " << n << ", line " << i << ": \"" << lines[i] << "\"";
        }
    }
}

// Draws reference page argv[1] the way the pages reader does.
int draw_page(int, char** argv) {
    // opentxt loads the table and the buffer that readtxt works from, so it has to come before
    // print_text.
    opentxt(argv[0], "K_TEXT.DAT");
    dos::clear_screen();
    // No arguments are passed, so "%%" is the only conversion that would not be printed as
    // written.
    textres::print_text(static_cast<std::uint16_t>(std::atoi(argv[1])));
    return 0;
}

TEST_F(ShippedTexts, ReferencePagesEachFillOneCalculatorScreen) {
    namespace fs = std::filesystem;
    sim::temp_dir drive;
    // The text file goes into a directory of the simulated drive C, where draw_page opens it
    // through the real reader.
    fs::create_directories(drive.file("KAVRIL"));
    fs::copy_file(KTEXT_PATH, drive.file("KAVRIL/K_TEXT.DAT"));
    sim::machine m;
    m.drive_c = drive.path;
    std::set<std::string_view> seen;
    for (std::uint16_t n = 203; n <= 250; ++n) {
        const text_use& use = text_use_of(n);
        EXPECT_EQ(use.kind, text_kind::format) << "page " << n;
        EXPECT_EQ(use.count, 0) << "page " << n;
        EXPECT_EQ(use.column, 1) << "page " << n;
        // Seven line ends make eight lines, the number of rows compared below.
        EXPECT_EQ(use.line_ends, 7) << "page " << n;

        const std::string_view page = text(n);
        ASSERT_FALSE(page.empty()) << "page " << n;
        // insert reports false in second when an equal page is already in the set.
        EXPECT_TRUE(seen.insert(page).second) << "page " << n << " repeats an earlier one";
        EXPECT_NE(page.back(), '\n') << "page " << n << " ends with a line end";
        // Glyphs only: no control byte but the line end, and not the bytes
        // that the calculator takes as the first of a two-byte character.
        for (const char c : page) {
            const auto byte = static_cast<std::uint8_t>(c);
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte != 0xF6 && byte != 0xF7 && byte != 0xFF))
                << "page " << n << " holds byte " << int{byte};
        }

        // On the screen: nothing scrolls, and every row shows its line.
        const sim::outcome run = sim::run(m, draw_page, {std::to_string(n)});
        ASSERT_EQ(run.how, sim::ending::exited) << "page " << n;
        EXPECT_EQ(run.screen.scrolls, 0u) << "page " << n;
        const std::vector<std::string_view> lines = split(page, '\n');
        for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
            std::string expected(lines[i]);
            // Drops one sign of each pair, then steps past the one that stays. Without that step
            // "%%%%" would shrink to a single "%" instead of two.
            for (std::size_t at = 0; (at = expected.find("%%", at)) != std::string::npos; ++at) expected.erase(at, 1);
            // Trailing blanks are left out of the comparison. For a line of blanks only,
            // find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the whole line.
            expected.erase(expected.find_last_not_of(' ') + 1);
            // Screen rows count from 1 and lines from 0.
            EXPECT_EQ(run.row(static_cast<int>(i) + 1), expected) << "page " << n << ", row " << i + 1;
        }
    }
}

// The page on the case key says how each program starts: kavril (and
// strindex) in lower case, explorer in upper case (console/flags_*.cpp).
TEST_F(ShippedTexts, TheCasePageTellsHowEachProgramStarts) {
    const std::string_view page = text(206);
    EXPECT_NE(page.find("lower first"), std::string_view::npos) << page;
    EXPECT_NE(page.find("explorer upper"), std::string_view::npos) << page;
}

TEST_F(ShippedTexts, RunningTheBuilderAgainChangesNothing) {
    namespace fs = std::filesystem;
    sim::temp_dir dir;
    // The builder works on copies in a temporary directory, so the shipped file stays as it is for
    // the other tests.
    fs::copy_file(STRINDEX_PATH, dir.file("strindex"));
    // Adds the owner's permissions to those the copy already has, so that it can be executed.
    fs::permissions(dir.file("strindex"), fs::perms::owner_all, fs::perm_options::add);
    fs::copy_file(KTEXT_PATH, dir.file("K_TEXT.DAT"));

    // strindex frees nothing before it ends: no leak report in a sanitizer build.
    const texts_test::tool_run run =
        texts_test::run_tool(dir.path, "ASAN_OPTIONS=detect_leaks=0 ./strindex K_TEXT.DAT", "\r");
    EXPECT_EQ(run.status, 0) << run.output;
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole files.
    EXPECT_TRUE(dir.read("K_TEXT.DAT") == shipped().bytes) << "the rebuilt file differs";
}

}  // namespace
