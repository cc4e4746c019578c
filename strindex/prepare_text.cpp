// prepare_text: locate, detect the kind of file, count, fill the table,
// take in the body, rewrite, read back, list.
#include <cinttypes>
#include <cstring>

#include "console/input.h"
#include "console/keys.h"
#include "console/memory_error.h"
#include "console/output.h"
#include "platform/dos.h"
#include "strindex/body_scan.h"
#include "strindex/steps.h"
#include "strindex/strindex.h"
#include "textres/layout.h"

namespace layout = textres::layout;

namespace strindex {

void reading_error(std::uint32_t texts, std::uint32_t delimiters) {
    print("\nERROR while reading file %f   i=%d", static_cast<double>(texts), static_cast<int>(delimiters));
    // An odd count: the text numbered `texts` was opened and never closed.
    if (delimiters % 2 != 0) print("\ntext %u has no closing $", static_cast<unsigned>(texts));
    dos::exit_program(1);
}

}  // namespace strindex

int prepare_text(const char* launchpath, const char* dat_file) {
    using namespace strindex;
    char marque[layout::marker_size + 1];
    std::memcpy(marque, layout::marker, sizeof marque);
    char path[path_size];
    const located file = locate_file(launchpath, dat_file, path);
    const int handletxt = file.handle;
    const std::uint32_t sizeoffile = file.size;

    // A raw source starts with the marker; anything else is taken for a
    // prepared file, whose first word is its table size.
    print("Reading file %s...", path);
    char first[layout::marker_size] = {};
    const std::int32_t got = dos::file_read(handletxt, first, sizeof first);
    const bool raw = got == static_cast<std::int32_t>(sizeof first) && std::memcmp(first, marque, sizeof first) == 0;
    const std::uint32_t beginofinfo =
        raw ? layout::raw_body_start : layout::body_start(read_word_at(handletxt, layout::table_size_offset));
    print("\nBegining of text info is %" PRIu32, beginofinfo);
    // A prepared file has its marker line just before the body. Without it
    // the file is neither kind, and rewriting it would lose its first bytes.
    if (!raw) {
        char line[layout::marker_line_size] = {};
        const std::uint32_t at = beginofinfo - static_cast<std::uint32_t>(layout::marker_line_size);
        const bool marked = dos::file_seek(handletxt, at) == 0 &&
                            dos::file_read(handletxt, line, sizeof line) == static_cast<std::int32_t>(sizeof line) &&
                            std::memcmp(line, layout::marker_line, sizeof line) == 0;
        if (!marked) {
            print("\nERROR not a text file: no line -~2072~-");
            dos::exit_program(1);
        }
    }
    const std::uint32_t body_length = sizeoffile > beginofinfo ? sizeoffile - beginofinfo : 0;

    // Counting scan.
    std::uint32_t count = 0;
    std::uint32_t walked = scan_body(handletxt, beginofinfo, sizeoffile, [&](char, std::uint32_t) { ++count; });
    if (walked != body_length || count % 2 != 0) reading_error(count / 2, count);
    const std::uint32_t sizeoftextinfo = count / 2;
    print("\n%d strings found !", static_cast<int>(sizeoftextinfo));
    // Without a text the table would be empty, and its allocation of no
    // bytes would be reported as a lack of memory: say what is wrong.
    if (sizeoftextinfo == 0) {
        print("\nERROR no text in file: each text stands between @ and $");
        dos::exit_program(1);
    }

    // Every position and length must fit a 16-bit word.
    const std::uint32_t newsizeofinfotxt = sizeoftextinfo * layout::entry_size;
    const std::uint32_t prepared = layout::body_start(newsizeofinfotxt) + body_length;
    if (prepared >= layout::file_limit) {
        print("\nERROR file too big: %" PRIu32 " bytes once prepared, %" PRIu32 " at most", prepared,
              layout::file_limit - 1);
        dos::exit_program(1);
    }

    auto* textinfo = static_cast<std::uint8_t*>(dos::zalloc(newsizeofinfotxt));
    if (textinfo == nullptr) {
        print("Mem ERROR for textinfo, n %d", static_cast<int>(newsizeofinfotxt));
        anykey();
        memory_error();
    }
    print("\n%d bytes allocated\npreparing textinfo...", static_cast<int>(newsizeofinfotxt));
    const std::int32_t dif = static_cast<std::int32_t>(newsizeofinfotxt + layout::header_size) -
                             (static_cast<std::int32_t>(beginofinfo) - static_cast<std::int32_t>(layout::marker_line_size));
    print("\ndif=%" PRId32, dif);

    // Filling scan: positions in the new file are old positions + dif.
    std::uint32_t k = 0;
    std::uint16_t maxsize = 0;
    std::uint16_t position = 0;
    walked = scan_body(handletxt, beginofinfo, sizeoffile, [&](char delimiter, std::uint32_t p) {
        if (k >= sizeoftextinfo) return;
        const auto at = static_cast<std::int32_t>(p) + dif;
        if (delimiter == layout::text_open) {
            position = static_cast<std::uint16_t>(at + 1);
            return;
        }
        const auto length = static_cast<std::uint16_t>(at - position);
        layout::write_entry(textinfo + k * layout::entry_size, {static_cast<std::uint16_t>(k), position, length});
        if (length > maxsize) maxsize = length;
        ++k;
    });
    if (walked != body_length || k != sizeoftextinfo) reading_error(k, count);
    print("\nText info ready !");

    auto* ALLTEXTS = static_cast<std::uint8_t*>(dos::zalloc(body_length));
    if (ALLTEXTS == nullptr) {
        print("\nERROR happend !!!!! Not enougth mem");
        memory_error();
    }
    std::int32_t body_read = -1;
    if (dos::file_seek(handletxt, beginofinfo) == 0) body_read = dos::file_read(handletxt, ALLTEXTS, body_length);
    if (body_read != static_cast<std::int32_t>(body_length)) reading_error(sizeoftextinfo, count);

    // A file that was not rewritten is neither read back nor listed: the
    // failure has been reported, and a key ends the run.
    if (!rewrite(handletxt, path, static_cast<std::uint16_t>(newsizeofinfotxt), maxsize, textinfo, ALLTEXTS,
                 body_length)) {
        print("\nPress a key");
        anykey();
        return 1;
    }
    const bool read_back = self_test(path, textinfo, newsizeofinfotxt);

    // Esc alone cancels the listing; the calculator's cancel key does not.
    if (anykey() == keys::ESC) {
        dos::clear_screen();
        dos::exit_program(1);
    }
    if (!read_back) return 1;
    list_table(textinfo, sizeoftextinfo, maxsize);
    dos::zfree(ALLTEXTS);
    dos::zfree(textinfo);
    // A run that ends with the listing has status 0.
    return 0;
}
