// opentxt and readtxt on the simulated machine: well-formed and malformed
// files, the missing-file prompt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/output.h"
#include "platform/sim/sim.h"
#include "textres/reader.h"

namespace {

using namespace keys;

// Keeps the low 16 bits, low byte first. A zero byte stays in the string: word(27) is 0x1B 0x00,
// two characters.
std::string word(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// A prepared file holding `texts`, each written as "@text$" in the body.
std::string prepared_file(const std::vector<std::string>& texts) {
    const unsigned n = static_cast<unsigned>(texts.size());
    std::string table, body;
    // `position` is where the next "@" falls, after 4 header bytes, 6 per entry and the 10 of the
    // marker line; the table gets the byte after it. For {"zero", "", "two"} the "@" signs stand
    // at 32, 38 and 40, so the entries hold 33, 39 and 41.
    unsigned position = 4 + 6 * n + 10;
    unsigned longest = 0;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned length = static_cast<unsigned>(texts[k].size());
        table += word(k) + word(position + 1) + word(length);
        body += "@" + texts[k] + "$";
        position += length + 2;
        if (length > longest) longest = length;
    }
    return word(6 * n) + word(longest) + table + "\n-~2072~-\n" + body;
}

// argv[1]: the file name; then the text numbers to read. Prints
// "|<launchpath>" and "[text]" for each, on standard output.
int reader_entry(int argc, char** argv) {
    opentxt(argv[0], argv[1]);
    print("|%s", launchpath);
    for (int i = 2; i < argc; ++i) {
        const char* text = readtxt(static_cast<std::uint16_t>(std::atoi(argv[i])));
        // The texts share one buffer, so each is printed before the next readtxt. A pointer to
        // anything else adds to the output and fails the comparison.
        if (text != buftxt) print("(not buftxt)");
        print("[%s]", text);
    }
    return 0;
}

// The directory of program_path becomes launchpath, so a file under KAVRIL/ is found and one
// elsewhere is missing. The memory limit stays at its default, on which the figure in `prompt`
// depends.
sim::machine machine_with(const sim::temp_dir& drive) {
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\KAVRIL.EXE";
    return m;
}

// `reads` are read in this order in one run, so a case also shows what one text leaves behind for
// the next.
struct file_case {
    const char* name;
    std::string file;
    std::vector<std::string> reads;
    const char* expected;
};
// googletest finds this by argument-dependent lookup and shows a failed case by name, not as raw
// bytes.
void PrintTo(const file_case& c, std::ostream* os) { *os << c.name; }

class reader_file : public ::testing::TestWithParam<file_case> {};

TEST_P(reader_file, reads_texts_within_bounds) {
    const auto& c = GetParam();
    sim::temp_dir drive;
    drive.write("KAVRIL/K_TEXT.DAT", c.file);
    std::vector<std::string> args{"K_TEXT.DAT"};
    args.insert(args.end(), c.reads.begin(), c.reads.end());
    const auto run = sim::run(machine_with(drive), reader_entry, args);
    ASSERT_EQ(run.how, sim::ending::exited) << run.out;
    EXPECT_EQ(run.out, std::string("|C:\\KAVRIL\\") + c.expected);
}

const std::string three = prepared_file({"zero", "", "two"});
// Entry 1 claims 9 bytes, more than the header's maximum of 4.
const std::string over_long = word(12) + word(4) + word(0) + word(27) + word(4) + word(1) + word(27) + word(9) +
                              "\n-~2072~-\n" + "@abcdefghij$";

// In a_partial_entry_is_past_the_table the table has 11 bytes, so entry 1 lacks its last one.
// Borrowing the "a" at offset 15 for it would give length 0x6103, cut to the maximum 3, at
// position 18: "def". In truncated_table the header claims 18 bytes but the file ends at offset
// 10. longest_fills_buftxt reads "mid" after "longest" to show that no tail of the longer text is
// left.
INSTANTIATE_TEST_SUITE_P(
    cases, reader_file,
    ::testing::Values(
        file_case{"texts_in_turn_and_empty", three, {"2", "0", "1", "0"}, "[two][zero][][zero]"},
        file_case{"longest_fills_buftxt", prepared_file({"a", "longest", "mid"}), {"1", "2", "1"},
                  "[longest][mid][longest]"},
        file_case{"number_beyond_table_is_empty", three, {"3", "65535", "2"}, "[][][two]"},
        file_case{"length_above_max_is_cut", over_long, {"1", "0"}, "[abcd][abcd]"},
        file_case{"table_not_multiple_of_six", word(8) + word(3) + word(0) + word(12) + word(3) + "xx" + "abcdef",
                  {"0", "1"}, "[abc][]"},
        file_case{"odd_table_size", word(7) + word(2) + word(0) + word(11) + word(2) + "x" + "zzzz", {"0", "1"},
                  "[zz][]"},
        // The bytes just past the one entry make most of a second one, whose
        // text "def" must still be out of reach.
        file_case{"a_partial_entry_is_past_the_table",
                  word(11) + word(3) + word(0) + word(15) + word(3) + word(1) + word(18) + "\x03" + "abcdef",
                  {"1", "0"}, "[][abc]"},
        file_case{"truncated_table", word(18) + word(5) + word(0) + word(10) + word(2), {"0", "1", "2"}, "[][][]"},
        file_case{"position_beyond_end", word(6) + word(5) + word(0) + word(60000) + word(5) + "abc", {"0"}, "[]"},
        file_case{"text_runs_past_end", word(6) + word(50) + word(0) + word(10) + word(50) + "abcd", {"0"},
                  "[abcd]"},
        file_case{"tiny_file", std::string("\x0c", 1), {"0", "1"}, "[][]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected output has no "|", so each run must end inside opentxt. An empty table counts as a
// failure even with memory to spare. The buffer takes the largest length plus one: 65535 needs
// 65536, over the limit of 60000.
TEST(reader_memory, failed_allocations_end_through_memory_error) {
    struct {
        const char* name;
        std::string file;
        std::uint32_t limit;
        const char* message;
    } cases[] = {
        {"empty_table", word(0) + word(3), 600 * 1024, "Mem ERROR 4 textinfo, n 0"},
        {"table_too_big", word(60000) + word(3), 1000, "Mem ERROR 4 textinfo, n 60000"},
        {"buffer_too_big", word(6) + word(65535) + word(0) + word(0) + word(0), 60000,
         "Not enougth mem for buftxt, need 65536"},
    };
    for (const auto& c : cases) {
        sim::temp_dir drive;
        drive.write("KAVRIL/K_TEXT.DAT", c.file);
        auto m = machine_with(drive);
        m.memory_limit = c.limit;
        m.keys = sim::keys({"x", "y"});
        const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT"});
        EXPECT_EQ(run.how, sim::ending::exited) << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, std::string(c.message) + "NOT ENOUGHT MEMORY !") << c.name;
        EXPECT_EQ(run.keys_left, 0u) << c.name;
    }
}

// 600 * 1024 less the 11 bytes of launchpath is 614389.
const char* const prompt = "614389 free\nK_TEXT.DAT missing\npath?:";

// The first path does not exist, so the prompt comes again; the second is opened without being
// joined to launchpath, which still names the program's directory afterwards.
TEST(reader_missing, prompt_shows_the_name_and_a_typed_path_is_used_unchanged) {
    sim::temp_dir drive;
    drive.write("TEXTS/OTHER.DAT", prepared_file({"other"}));
    auto m = machine_with(drive);
    m.keys = sim::keys({"C:\\TEXTS\\NONE.DAT", ENTER, "C:\\TEXTS\\OTHER.DAT", ENTER});
    const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT", "0"});
    ASSERT_EQ(run.how, sim::ending::exited);
    // Typed with the case mode on, the path is stored in lower case.
    EXPECT_EQ(run.out, std::string(prompt) + "c:\\texts\\none.dat" + prompt + "c:\\texts\\other.dat" +
                           "|C:\\KAVRIL\\[other]");
    EXPECT_EQ(run.row(1), "614389 free");
    EXPECT_EQ(run.row(2), "K_TEXT.DAT missing");
}

// The figure counts what is free after launchpath's 11 bytes ("C:\KAVRIL\").
TEST(reader_missing, free_memory_figure_reads_true_at_every_size) {
    // This `launchpath` is a byte count, ten characters and the NUL, and hides the reader's string
    // inside the test.
    constexpr std::uint64_t mib = 1024 * 1024, gib = 1024 * mib, launchpath = 11;
    // Plain bytes go up to 1048575. 3 MiB and 400 KiB is about 3.39, shown as 3.4. With gib - 1
    // the figure is 12 bytes short of 1 GiB and must round into the next unit, not read 1024 MiB.
    const struct {
        std::uint64_t limit;
        const char* row;
    } cases[] = {
        {launchpath, "0 free"},
        {600 * 1024, "614389 free"},
        {mib + launchpath - 1, "1048575 free"},
        {mib + launchpath, "1.0 MiB free"},
        {3 * mib + 400 * 1024 + launchpath, "3.4 MiB free"},
        {200 * mib + launchpath, "200 MiB free"},
        {gib - 1, "1.0 GiB free"},
        {6 * gib, "6.0 GiB free"},  // past 32 bits
        {5 * gib + gib / 2 + launchpath, "5.5 GiB free"},
        {3000 * gib, "3000 GiB free"},
    };
    for (const auto& c : cases) {
        sim::temp_dir drive;
        auto m = machine_with(drive);
        m.memory_limit = c.limit;
        m.keys = sim::keys({ESC});
        const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT"});
        EXPECT_EQ(run.status, 1) << c.row;
        EXPECT_EQ(run.out, std::string(c.row) + "\nK_TEXT.DAT missing\npath?:") << c.limit;
    }
}

TEST(reader_missing, cancel_clears_the_screen_and_ends_with_status_1) {
    sim::temp_dir drive;
    auto m = machine_with(drive);
    m.keys = sim::keys({"ab", ESC});
    const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(prompt) + "ab");
    // The clearing changes only the screen: run.out above still holds the prompt and the typed
    // "ab".
    EXPECT_EQ(run.screen_text(), std::string(7, '\n'));
}

// TEXTS/OTHER.DAT exists in the drive's root, but the name is joined to launchpath and so is
// missing until C:\KAVRIL\TEXTS\OTHER.DAT is written. The contents "other" and "inside" tell which
// file was opened.
TEST(reader_missing, a_name_with_a_directory_is_still_taken_from_the_program_directory) {
    sim::temp_dir drive;
    drive.write("TEXTS/OTHER.DAT", prepared_file({"other"}));
    auto m = machine_with(drive);
    m.keys = sim::keys({ESC});
    const auto missing = sim::run(m, reader_entry, {"TEXTS\\OTHER.DAT", "0"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "614389 free\nTEXTS\\OTHER.DAT missing\npath?:");

    drive.write("KAVRIL/TEXTS/OTHER.DAT", prepared_file({"inside"}));
    const auto inside = sim::run(m, reader_entry, {"TEXTS\\OTHER.DAT", "0"});
    EXPECT_EQ(inside.out, "|C:\\KAVRIL\\[inside]");
}

TEST(reader_paths, no_backslash_gives_an_empty_launchpath) {
    sim::temp_dir drive;
    drive.write("K_TEXT.DAT", prepared_file({"root"}));
    auto m = machine_with(drive);
    m.program_path = "KAVRIL.EXE";
    const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT", "0"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.out, "|[root]");
}

TEST(reader_paths, a_joined_path_too_long_for_the_buffer_is_reported_missing) {
    sim::temp_dir drive;
    drive.write("K_TEXT.DAT", prepared_file({"root"}));
    auto m = machine_with(drive);
    // launchpath alone is 304 characters and must still be printed whole.
    m.program_path = "C:\\" + std::string(300, 'D') + "\\KAVRIL.EXE";
    m.keys = sim::keys({"C:\\K_TEXT.DAT", ENTER});
    const auto run = sim::run(m, reader_entry, {"K_TEXT.DAT", "0"});
    ASSERT_EQ(run.how, sim::ending::exited);
    const std::string typed = "K_TEXT.DAT missing\npath?:c:\\k_text.dat|C:\\" + std::string(300, 'D') + "\\[root]";
    // Only the tail is compared, as the free memory figure before it varies with launchpath's
    // length. A shorter output would make the subtraction below wrap and substr throw.
    ASSERT_GE(run.out.size(), typed.size());
    EXPECT_EQ(run.out.substr(run.out.size() - typed.size()), typed);
}

}  // namespace
