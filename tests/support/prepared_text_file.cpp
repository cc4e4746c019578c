/*
 * Lays out texts as a header, an entry table, a marker line and a body. The body grows text by
 * text, and each entry takes its position from the body's size at that moment. The header is
 * written last because it needs the longest length.
 */
#include "prepared_text_file.h"

#include <algorithm>

#include "textres/layout.h"

namespace test_support {

std::string prepared_text_file(const std::vector<std::string>& texts) {
    namespace layout = textres::layout;
    const std::size_t table = texts.size() * layout::entry_size;
    std::string body;
    std::string file(layout::header_size + table, '\0');
    std::uint16_t longest = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        body += '@';
        // The "@" is already in the body and the text is not, so this is the offset of the text's
        // first character.
        const auto position = static_cast<std::uint16_t>(layout::body_start(static_cast<std::uint32_t>(table)) + body.size());
        body += texts[k];
        body += "$\n";
        const auto length = static_cast<std::uint16_t>(texts[k].size());
        longest = std::max(longest, length);
        layout::write_entry(file.data() + layout::header_size + k * layout::entry_size,
                            {static_cast<std::uint16_t>(k), position, length});
    }
    layout::write_header(file.data(), {static_cast<std::uint16_t>(table), longest});
    return file + layout::marker_line + body;
}

std::vector<std::string> texts_with(std::size_t count, const std::vector<std::pair<int, std::string>>& filled) {
    std::vector<std::string> texts(count);
    // at() throws for a number outside the count.
    for (const auto& [n, text] : filled) texts.at(static_cast<std::size_t>(n)) = text;
    return texts;
}

}  // namespace test_support
