// The converter from the authoring source to the raw source.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim.h"
#include "run_tool.h"

namespace {

// written tells a missing output file from an empty one, which raw alone could not.
struct conversion {
    texts_test::tool_run run;
    bool written = false;
    std::string raw;
};

// Runs the converter in a temporary directory and copies out all results while that directory is
// in scope. The quotes let the tool's path contain blanks, and count is the number of texts the
// tool is told to expect.
conversion convert(const std::string& source, int count) {
    sim::temp_dir dir;
    dir.write("k.txt", source);
    conversion c;
    c.run = texts_test::run_tool(dir.path, std::string("'") + COMPILE_TEXTS_PATH + "' k.txt k.raw " + std::to_string(count));
    c.written = dir.has("k.raw");
    c.raw = dir.read("k.raw");
    return c;
}

TEST(CompileTexts, TurnsTheAuthoringSourceIntoTheRawSource) {
    // Covers each escape: {FF} gives that byte, with hex digits in either case, {} at a line's end
    // joins the next line, and {{ gives one brace, while a lone closing brace stands for itself.
    // Blanks after "$" are dropped.
    const std::string source =
        "# comments and blank lines are dropped, @ and $ too\n"
        "\n"
        "#0 a text over two lines\n"
        "@Two\n"
        "lines$\n"
        "#1 empty\n"
        "@$   \n"
        "#2 escapes, a joined line and UTF-8\n"
        "@1 One{FF}{}\n"
        "2 {{x} caf\xC3\xA9 {f6}{9E}$\n";
    const conversion c = convert(source, 3);
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    // The literal is split after \xFF because the "2" would otherwise be read as another digit of
    // the escape.
    EXPECT_EQ(c.raw, "-~2072~-\n@Two\nlines$\n@$\n@1 One\xFF" "2 {x} caf\x82 \xF6\x9E$\n");
}

// The message needs to be only part of the output; what names the case in a failure.
struct bad_source {
    const char* what;
    std::string source;
    const char* message;  // expected in the error output, with FILE:LINE
};

// Two texts are asked for throughout, yet a source with one faulty text has to report its own
// fault. An unclosed text is reported at the line where it opens, and a number without a text at
// the number's line. A refused source must leave no output file.
TEST(CompileTexts, RejectsFaultsWithTheirLine) {
    const bad_source cases[] = {
        {"no code page 437 byte", "#0\n@ok\n5 \xE2\x82\xAC$\n", "k.txt:3: error: character has no code page 437 byte: U+20AC"},
        {"a glyph for a control byte", "#0\n@\xE2\x97\x99$\n", "k.txt:2: error: character stands for byte 0x0A"},
        {"a no-break space", "#0\n@a\xC2\xA0" "b$\n", "k.txt:2: error: character stands for byte 0xFF"},
        {"not UTF-8", "#0\n@\xC3(\n$\n", "k.txt:2: error: not UTF-8"},
        {"a \"$\" inside a text", "#0\n@costs 5$ a day$\n", "k.txt:2: error: only blanks may follow"},
        {"an escaped \"$\"", "#0\n@5{24}$\n", "k.txt:2: error: {24}"},
        {"an escaped NUL", "#0\n@a{00}b$\n", "k.txt:2: error: {00}"},
        {"a short escape", "#0\n@\n{F}$\n", "k.txt:3: error: malformed escape"},
        {"a non-hex escape", "#0\n@{GG}$\n", "k.txt:2: error: malformed escape"},
        {"a join not at a line's end", "#0\n@a{}b$\n", "k.txt:2: error: malformed escape"},
        {"a wrong number", "#0\n@a$\n#2\n@b$\n", "k.txt:3: error: number comment does not match"},
        {"no number", "#0\n@a$\n@b$\n", "k.txt:3: error: text has no number comment"},
        {"a number without its text", "#0\n@a$\n#1\n", "k.txt:3: error: number comment has no text"},
        {"an unclosed text", "#0\n@a$\n#1\n@b\nc\n", "k.txt:4: error: text is not closed"},
        {"a stray line", "#0\n@a$\nb\n", "k.txt:3: error: outside a text"},
        {"a text indented", "#0\n @a$\n", "k.txt:2: error: outside a text"},
        {"a carriage return", "#0\n@a\r\nb$\n", "k.txt:2: error: carriage return"},
        {"too few texts", "#0\n@a$\n", "k.txt:3: error: wrong number of texts: 1 found, 2 expected"},
    };
    for (const bad_source& bad : cases) {
        const conversion c = convert(bad.source, 2);
        EXPECT_EQ(c.run.status, 1) << bad.what;
        EXPECT_NE(c.run.output.find(bad.message), std::string::npos) << bad.what << ": " << c.run.output;
        EXPECT_FALSE(c.written) << bad.what;
    }
}

// The body adds "@", "$" and a line break to the text. 65512 letters make 20 + 65515 = 65535
// bytes, the largest size accepted; one more letter reaches 65536.
TEST(CompileTexts, RefusesTextsTooLargeForSixteenBitPositions) {
    // 4 + 6 + 10 + the body must stay below 65536.
    const conversion fits = convert("#0\n@" + std::string(65536 - 4 - 6 - 10 - 4, 'x') + "$\n", 1);
    EXPECT_EQ(fits.run.status, 0) << fits.run.output;
    const conversion big = convert("#0\n@" + std::string(65536 - 4 - 6 - 10 - 3, 'x') + "$\n", 1);
    EXPECT_EQ(big.run.status, 1);
    EXPECT_NE(big.run.output.find("64 KiB"), std::string::npos) << big.run.output;
}

}  // namespace
