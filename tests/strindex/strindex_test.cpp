// strindex on real files through the simulated machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "platform/sim/sim.h"
#include "strindex/strindex.h"

namespace {

using namespace keys;

// Low byte first, as the file stores its 16-bit numbers: 39 gives 27 00 in hex. The braces make a
// string of exactly two chars, so a zero byte is kept. Bits above the low 16 are dropped.
std::string word(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// Nine bytes with the line end. It must be defined before the strings built from it, since
// namespace-scope objects of one file are initialised from top to bottom.
const std::string marker = "-~2072~-\n";

// One text as the table must give it: the offset of its first character, after the @, counted from
// the start of the prepared file, and its length without @ and $.
struct entry {
    unsigned position, length;
};

// The prepared file that must come out: header, table, marker line, body.
std::string layout_of(const std::string& body, const std::vector<entry>& entries) {
    // The positions are taken as given, not computed from the body, so a case states them itself.
    // Before the body stand 4 bytes of header, 6 for each text, a line end and the 9-byte marker
    // line: 14 + 6 * n. With one text and a body that starts with @, the text is at 14 + 6 + 1 =
    // 21.
    std::string table;
    unsigned longest = 0;
    for (unsigned k = 0; k < entries.size(); ++k) {
        // An entry is three words: the text's number from 0, its position, its length.
        table += word(k) + word(entries[k].position) + word(entries[k].length);
        if (entries[k].length > longest) longest = entries[k].length;
    }
    // The header holds the size of the table in bytes, not the number of texts, then the longest
    // length: 12 and 2 for the two texts of the example.
    return word(6 * static_cast<unsigned>(entries.size())) + word(longest) + table + "\n" + marker + body;
}

// The 25-byte raw source: a text of one letter, a comment of nine bytes,
// a text of two letters.
const std::string example_source = marker + "@A$ comment\n@BC$";
// Written out byte by byte rather than through layout_of, so it also stands when that helper
// changes. The explicit sizes 4, 6 and 6 are needed because a literal with zero bytes would
// otherwise end at the first one. The body starts at 26, so A is at 27 (1b) and BC at 26 + 13 = 39
// (27).
const std::string example_prepared = std::string("\x0c\x00\x02\x00", 4) + std::string("\x00\x00\x1b\x00\x01\x00", 6) +
                                     std::string("\x01\x00\x27\x00\x02\x00", 6) + "\n-~2072~-\n" + "@A$ comment\n@BC$";

int entry_point(int argc, char** argv) { return strindex_main(argc, argv); }

// The end of the run together with the bytes of the file after it, read while the temporary drive
// is still in scope.
struct run_result {
    sim::outcome run;
    std::string file;
};

// Runs the program on a fresh drive with K_TEXT.DAT in the directory of the program path, and
// passes the bare file name. `tweak` is a plain function pointer, so a lambda given for it cannot
// capture: values reach it through static or namespace-scope variables.
run_result run_strindex(const std::string& source, std::vector<dos::key_code> keys,
                        void (*tweak)(sim::machine&) = nullptr) {
    sim::temp_dir drive;
    drive.write("KAVRIL/K_TEXT.DAT", source);
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
    m.keys = std::move(keys);
    // Comes after the default settings, so that a test can override them.
    if (tweak != nullptr) tweak(m);
    // Items in braces are evaluated left to right, so the file is read after the run has ended.
    run_result r{sim::run(m, entry_point, {"K_TEXT.DAT"}), drive.read("KAVRIL/K_TEXT.DAT")};
    // Nothing is left beside the file, whatever happened to the rewrite.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(drive.file("KAVRIL"))) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    return r;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The whole output is compared, so a message moved, added or lost fails the test. The body starts
// at 9 in the source and at 26 in the result, hence dif=17. The writes report 2 + 2 + 12 + 16 = 32
// of the 42 bytes; the other 10 are the line end and the marker line.
TEST(strindex_example, writes_the_42_bytes_with_every_message_in_order) {
    // The calculator's cancel key is not Esc: the listing follows.
    const auto r = run_strindex(example_source, sim::keys({CANCEL}));
    ASSERT_EQ(r.run.how, sim::ending::exited);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.file, example_prepared);
    EXPECT_EQ(r.run.out,
              "STRINDEX 1.01\n\n"
              "Reading file C:\\KAVRIL\\K_TEXT.DAT..."
              "\nBegining of text info is 9"
              "\n2 strings found !"
              "\n12 bytes allocated\npreparing textinfo..."
              "\ndif=17"
              "\nText info ready !"
              "\nsize of text info written !, 2 bytes written, size=12"
              "\nMax size of a string written !, 2 bytes written, max size=2"
              "\nBeginning of file (text info) written !, 12 bytes written"
              "\nALL File written !, 16 bytes written"
              "\n\nTesting the operation..."
              "\nMaxsize of a string: 2"
              "\nSize of textinfo: 12\nReady to test textinfo !\nPress a key"
              "\n   0     27      1       15 bytes allocated, maxsize=   2"
              "\n   1     39      2       15 bytes allocated, maxsize=   2");
    EXPECT_EQ(r.run.err, "");
}

// `dif` is the change in file size the program must report: 6 * n + 5 for a raw source of n texts,
// since the marker line is already there, and 6 for each text added to or removed from a prepared
// file.
struct build_case {
    const char* name;
    std::string source;
    std::string expected;
    int texts;
    int dif;
};
void PrintTo(const build_case& c, std::ostream* os) { *os << c.name; }

class strindex_build : public ::testing::TestWithParam<build_case> {};

// The Enter answers the key wait before the listing, which must then have one line for each text.
TEST_P(strindex_build, prepares_the_file) {
    const auto& c = GetParam();
    const auto r = run_strindex(c.source, sim::keys({ENTER}));
    ASSERT_EQ(r.run.how, sim::ending::exited);
    EXPECT_EQ(r.run.status, 0);
    // Compared as a condition, so that a mismatch prints the two sizes and not up to 65535 bytes
    // of content.
    EXPECT_TRUE(r.file == c.expected) << "sizes " << r.file.size() << " " << c.expected.size();
    EXPECT_NE(r.run.out.find("\n" + std::to_string(c.texts) + " strings found !"), std::string::npos);
    // The message that follows is part of the search, so that dif=1 cannot pass for dif=11.
    EXPECT_NE(r.run.out.find("\ndif=" + std::to_string(c.dif) + "\nText info ready !"), std::string::npos);
    EXPECT_EQ(occurrences(r.run.out, " bytes allocated, maxsize="), static_cast<std::size_t>(c.texts));
}

// Three texts put the body at 14 + 18 = 32: the texts begin at 33, 32 + 13 = 45 and 32 + 17 = 49.
const std::string three_prepared = layout_of("@A$ comment\n@BC$@new$", {{33, 1}, {45, 2}, {49, 3}});
// The first @ is byte 199 of the body and its $ byte 200. With the body at 26 the empty text is at
// 226 and z at 228.
const std::string blocks_body = std::string(199, 'x') + "@$@z$";
const std::string spanning_body = "@" + std::string(300, 'a') + "$@" + std::string(50, 'b') + "$";
// 20 bytes before the body plus 65515 make 65535, the largest size accepted; one more letter is
// the refusal case one_byte_too_big.
const std::string largest_body = "@" + std::string(65513, 'a') + "$";
// The size 7 keeps the zero byte and what follows it in the string.
const std::string control_body = std::string("@\x00\x01\r\n\xff$", 7);

// An @ inside a text belongs to it, and a $ outside a text is comment. The byte after -~2072~- is
// dropped whatever it is and a line end written in its place: in the CRLF case the carriage return
// goes and the \n stays as the first byte of the body, which moves x from 21 to 22. Cutting the
// first 17 bytes off a prepared file leaves the marker line and the body, a raw source again.
INSTANTIATE_TEST_SUITE_P(
    cases, strindex_build,
    ::testing::Values(
        build_case{"at_sign_inside_a_text", marker + "@a@b$", layout_of("@a@b$", {{21, 3}}), 1, 11},
        build_case{"dollar_between_texts", marker + "$@x$ $ @yz$", layout_of("$@x$ $ @yz$", {{28, 1}, {34, 2}}), 2,
                   17},
        build_case{"empty_text", marker + "@$@ab$", layout_of("@$@ab$", {{27, 0}, {29, 2}}), 2, 17},
        build_case{"byte_after_marker_is_skipped", "-~2072~-@@q$", layout_of("@q$", {{21, 1}}), 1, 11},
        build_case{"crlf_marker_line", "-~2072~-\r\n@x$", layout_of("\n@x$", {{22, 1}}), 1, 11},
        build_case{"control_bytes_kept", marker + control_body, layout_of(control_body, {{21, 5}}), 1, 11},
        build_case{"text_across_block_boundary", marker + blocks_body, layout_of(blocks_body, {{226, 0}, {228, 1}}),
                   2, 17},
        build_case{"long_text_over_blocks", marker + spanning_body, layout_of(spanning_body, {{27, 300}, {329, 50}}),
                   2, 17},
        build_case{"largest_file_that_fits", marker + largest_body, layout_of(largest_body, {{21, 65513}}), 1, 11},
        build_case{"prepared_rebuilt_unchanged", example_prepared, example_prepared, 2, 0},
        build_case{"text_added", example_prepared + "@new$", three_prepared, 3, 6},
        build_case{"text_removed", three_prepared.substr(0, three_prepared.size() - 5), example_prepared, 2, -6},
        build_case{"cut_prepared_file_turned_back", example_prepared.substr(17), example_prepared, 2, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// `keys` must be exactly those the run uses up, and `ending` is matched against the end of the
// output, so nothing may be printed after it.
struct refusal_case {
    const char* name;
    std::string source;
    std::vector<dos::key_code> keys;
    std::uint32_t memory_limit;
    std::string ending;  // the end of the output
};
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class strindex_refusal : public ::testing::TestWithParam<refusal_case> {};

// Carries the limit into the lambda below, which cannot capture.
std::uint32_t limit_for_case = 0;

TEST_P(strindex_refusal, ends_with_status_1_and_the_file_unchanged) {
    const auto& c = GetParam();
    limit_for_case = c.memory_limit;
    const auto r = run_strindex(c.source, c.keys, [](sim::machine& m) { m.memory_limit = limit_for_case; });
    ASSERT_EQ(r.run.how, sim::ending::exited) << r.run.out;
    EXPECT_EQ(r.run.status, 1);
    // Keys left over would mean that the run ended before a key wait the case expects.
    EXPECT_EQ(r.run.keys_left, 0u);
    EXPECT_TRUE(r.file == c.source);
    ASSERT_GE(r.run.out.size(), c.ending.size());
    EXPECT_EQ(r.run.out.substr(r.run.out.size() - c.ending.size()), c.ending);
}

// 614400 bytes, the same figure the prompt tests see reported as free.
const std::uint32_t plenty = 600 * 1024;

// A file that does not start with the marker is read as prepared, with its body at the first word
// plus 14: an empty file gives 14, and "-~" read as a number is 32301, which gives 32315. The
// memory limits stand on either side of the 12-byte table of the example: with 10 the table fails,
// with 20 it fits and the next block does not.
INSTANTIATE_TEST_SUITE_P(
    cases, strindex_refusal,
    ::testing::Values(
        refusal_case{"unclosed_text", marker + "@a$ @b", {}, plenty,
                     "\nERROR while reading file 1.000000   i=3\ntext 1 has no closing $"},
        refusal_case{"no_text_at_all", marker + "only a comment $", {}, plenty,
                     "\n0 strings found !\nERROR no text in file: each text stands between @ and $"},
        refusal_case{"empty_file", "", {}, plenty,
                     "\nBegining of text info is 14\nERROR not a text file: no line -~2072~-"},
        refusal_case{"not_the_marker_read_as_prepared", "-~2071~-\n@a$", {}, plenty,
                     "\nBegining of text info is 32315\nERROR not a text file: no line -~2072~-"},
        // Texts past a header that leads to no marker line: nothing of the
        // file may be cut away.
        refusal_case{"no_marker_line_before_the_body", std::string("\x02\x00\x00\x00zzzzzzzzzzzz@a$", 19), {}, plenty,
                     "\nBegining of text info is 16\nERROR not a text file: no line -~2072~-"},
        refusal_case{"prepared_without_texts", std::string("\x00\x00\x00\x00", 4) + "\n-~2072~-\nno text", {}, plenty,
                     "\n0 strings found !\nERROR no text in file: each text stands between @ and $"},
        refusal_case{"one_byte_too_big", marker + "@" + std::string(65514, 'a') + "$", {}, plenty,
                     "\n1 strings found !\nERROR file too big: 65536 bytes once prepared, 65535 at most"},
        refusal_case{"too_many_texts", marker + [] {
                         // Each empty text costs two bytes of body and six of table: 14 + 20000 *
                         // 8 = 160014.
                         std::string s;
                         for (int i = 0; i < 20000; ++i) s += "@$";
                         return s;
                     }(),
                     {}, plenty, "\n20000 strings found !\nERROR file too big: 160014 bytes once prepared, 65535 at most"},
        refusal_case{"no_memory_for_the_table", example_source, sim::keys({"x", ENTER}), 10,
                     "\n2 strings found !Mem ERROR for textinfo, n 12NOT ENOUGHT MEMORY !"},
        refusal_case{"no_memory_for_the_body", example_source, sim::keys({ENTER}), 20,
                     "\nText info ready !\nERROR happend !!!!! Not enougth mem" "NOT ENOUGHT MEMORY !"}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc at the key wait changes the exit status and drops the listing, but comes after the file is
// written, so the new bytes must be there.
TEST(strindex_final_key, esc_ends_with_status_1_after_a_correct_rewrite) {
    const auto r = run_strindex(example_source, sim::keys({ESC}));
    ASSERT_EQ(r.run.how, sim::ending::exited);
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(r.file, example_prepared);
    EXPECT_EQ(occurrences(r.run.out, "bytes allocated,"), 0u);
    EXPECT_EQ(r.run.screen_text(), std::string(7, '\n'));
}

// A failed rewrite leaves the file as it was, says so, and ends with status
// 1 after a key, with no self-test and no listing.
const std::string not_rewritten = "\nERROR: the file was not rewritten, it is left as it was";

TEST(strindex_write_failure, a_full_disk_is_a_failed_rewrite_and_the_file_stays_as_it_was) {
    struct fill_case {
        long long budget;
        std::string reports;  // what the writes report, up to the failure message
    };
    // A rewrite reports four writes: table size, longest length, table, body. A budget of 10 lets
    // the two words through, 4 bytes, and fails at the 12-byte table. The body's write is reported
    // as failed too, so the count of errors is part of what is checked.
    const fill_case cases[] = {
        {0, "\nError append\nError append\nError append\nError append"},
        {10, "\nsize of text info written !, 2 bytes written, size=12"
             "\nMax size of a string written !, 2 bytes written, max size=2"
             "\nError append\nError append"},
    };
    // Static, so that the lambda can read it without a capture.
    static long long budget = 0;
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.budget);
        budget = c.budget;
        const auto r = run_strindex(example_source, sim::keys({ENTER}), [](sim::machine& m) { m.write_budget = budget; });
        ASSERT_EQ(r.run.how, sim::ending::exited);
        EXPECT_EQ(r.run.status, 1);
        EXPECT_EQ(r.run.keys_left, 0u);  // the key after the message
        EXPECT_EQ(r.file, example_source);
        // The error report starts a line of its own (its stream writes no
        // line end first), and the key wait says what it waits for.
        const std::string tail = "\nText info ready !" + c.reports + "\n" + not_rewritten + "\nPress a key";
        ASSERT_GE(r.run.out.size(), tail.size());
        EXPECT_EQ(r.run.out.substr(r.run.out.size() - tail.size()), tail);
        EXPECT_EQ(r.run.err, "ERROR writing file: No space left on device\n");
        // On the screen, where both streams meet, the report has a row of its own.
        const std::string screen = "\n" + r.run.screen_text();
        // `screen` has a line end added in front, so a report in the top row would match as well.
        EXPECT_NE(screen.find("\nERROR writing file: N"), std::string::npos) << screen;
    }
}

// What the file is stays: its owner and group (rewritten by root), and its
// inode with every other name of it (a hard link), also when a write fails
// half-way through a rewrite in place.
struct kept_case {
    const char* name;
    bool other_owner;  // only as root
    bool linked;
    // With -1 the rewrite goes through; 10 stops it within the table.
    long long write_budget;
    // Also decides the exit status: the untouched source means a failed rewrite, status 1.
    std::string expected;
};

TEST(strindex_file_identity, owner_group_and_links_are_kept) {
    const kept_case cases[] = {
        {"file of another owner", true, false, -1, example_prepared},
        {"hard link", false, true, -1, example_prepared},
        {"hard link of another owner", true, true, -1, example_prepared},
        {"write failing in place", false, true, 10, example_source},
    };
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other_owner && ::geteuid() != 0) continue;  // needs root
        sim::temp_dir drive;
        const std::string file = drive.file("KAVRIL/K_TEXT.DAT");
        // Outside KAVRIL, so that the count of files beside the text at the end still comes to
        // one.
        const std::string other = drive.file("OTHER.LNK");
        drive.write("KAVRIL/K_TEXT.DAT", example_source);
        if (c.linked) std::filesystem::create_hard_link(file, other);
        if (c.other_owner) {  // writable by all, or root would take it for read-only
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        }
        // Taken after the link, the owner and the mode are set, so that these are what the run has
        // to keep.
        struct stat before {};
        ::stat(file.c_str(), &before);
        sim::machine m;
        m.drive_c = drive.path;
        m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
        m.keys = sim::keys({ENTER});
        m.write_budget = c.write_budget;
        const auto run = sim::run(m, entry_point, {"K_TEXT.DAT"});
        ASSERT_EQ(run.how, sim::ending::exited);
        EXPECT_EQ(run.status, c.expected == example_source ? 1 : 0);
        EXPECT_EQ(drive.read("KAVRIL/K_TEXT.DAT"), c.expected);
        if (c.linked) {
            EXPECT_EQ(drive.read("OTHER.LNK"), c.expected);
        }
        struct stat after {};
        ::stat(file.c_str(), &after);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Two for a linked file. A new file put under the name would have a count of one and leave
        // the other name with the old texts.
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.linked) {
            // Checked for linked files alone: without a second name, a new file may take the old
            // one's place and the inode may change.
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(drive.file("KAVRIL"))) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u) << "something left beside the file";
    }
}

// The x is not echoed after the prompt, as the a is in the cancel test below: it answers a wait
// before the prompt. Esc then gives the prompt up, and y answers the wait after the last message.
TEST(strindex_prompt, a_read_only_file_is_reported_and_asked_for_again) {
    sim::temp_dir drive;
    drive.write("KAVRIL/K_TEXT.DAT", example_source);
    std::filesystem::permissions(drive.file("KAVRIL/K_TEXT.DAT"), std::filesystem::perms::owner_read);
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
    m.keys = sim::keys({"x", ESC, "y"});
    const auto run = sim::run(m, entry_point, {"K_TEXT.DAT"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.keys_left, 0u);
    EXPECT_EQ(run.err, "ERROR openning file: Permission denied\n");
    EXPECT_EQ(run.out, "STRINDEX 1.01\n\n614400 free\nK_TEXT.DAT missing\npath?:\nKAVRIL can't run without this file");
    EXPECT_EQ(drive.read("KAVRIL/K_TEXT.DAT"), example_source);
}

// K_TEXT.DAT is not on the drive, so the path is asked for. The first Enter ends the path, the
// second answers the key wait before the listing. The path is echoed in lower case, yet must reach
// the file whose host name is in capitals.
TEST(strindex_prompt, a_typed_path_is_prepared) {
    sim::temp_dir drive;
    drive.write("DATA/SRC.TXT", example_source);
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
    m.keys = sim::keys({"C:\\DATA\\SRC.TXT", ENTER, ENTER});
    const auto run = sim::run(m, entry_point, {"K_TEXT.DAT"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(drive.read("DATA/SRC.TXT"), example_prepared);
    const std::string start =
        "STRINDEX 1.01\n\n614400 free\nK_TEXT.DAT missing\npath?:c:\\data\\src.txtReading file c:\\data\\src.txt...";
    EXPECT_EQ(run.out.substr(0, start.size()), start);
}

TEST(strindex_prompt, cancel_ends_with_status_1) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
    m.keys = sim::keys({"a", CANCEL, "x"});
    const auto run = sim::run(m, entry_point, {"K_TEXT.DAT"});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.keys_left, 0u);
    EXPECT_EQ(run.out, "STRINDEX 1.01\n\n614400 free\nK_TEXT.DAT missing\npath?:a\nKAVRIL can't run without this file");
    // The messages are in the output, but at the end the screen shows none of them, just empty
    // rows.
    EXPECT_EQ(run.screen_text(), std::string(7, '\n'));
}

// No file and no keys are supplied: the run must end by itself after the usage, which names the
// program by its full path.
TEST(strindex_usage, no_argument_shows_the_usage) {
    sim::temp_dir drive;
    sim::machine m;
    m.drive_c = drive.path;
    m.program_path = "C:\\KAVRIL\\STRINDEX.EXE";
    const auto run = sim::run(m, entry_point, {});
    ASSERT_EQ(run.how, sim::ending::exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "STRINDEX 1.01\n\n\nSyntaxe error: DATA FILE UNKNOWN\n\nUSAGE: C:\\KAVRIL\\STRINDEX.EXE TEXTFILE.dat");
}

}  // namespace
