// An arbitrary file read through opentxt and readtxt of every text number
// in its table and beyond.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_machine.h"
#include "textres/layout.h"
#include "textres/reader.h"

namespace {

namespace layout = textres::layout;

std::uint16_t word_of(const std::string& f, std::size_t at) {
    const std::uint8_t lo = at < f.size() ? static_cast<std::uint8_t>(f[at]) : 0;
    const std::uint8_t hi = at + 1 < f.size() ? static_cast<std::uint8_t>(f[at + 1]) : 0;
    return static_cast<std::uint16_t>(lo | hi << 8);
}

int reader_entry(int, char** argv) {
    opentxt(argv[0], argv[1]);
    const std::string& f = fuzz::file();
    const std::uint16_t table_size = word_of(f, 0);
    const std::uint16_t max_length = word_of(f, 2);
    const std::uint32_t entries = table_size / layout::entry_size;
    for (std::uint32_t n = 0; n < entries + 3; ++n) {
        const char* text = readtxt(static_cast<std::uint16_t>(n));
        const std::size_t length = std::strlen(text);
        if (length > max_length) __builtin_trap();
        if (n >= entries) {
            if (length != 0) __builtin_trap();
            continue;
        }
        // A text that lies inside the file comes back as its bytes, up to a NUL.
        const std::size_t at = layout::table_offset + n * layout::entry_size;
        const std::uint16_t position = word_of(f, at + 2);
        const std::uint16_t size = word_of(f, at + 4);
        if (at + layout::entry_size <= f.size() && size <= max_length && position + size <= f.size()) {
            const std::size_t expect = strnlen(f.data() + position, size);
            if (length != expect || std::memcmp(text, f.data() + position, length) != 0) __builtin_trap();
        }
    }
    if (readtxt(65535)[0] != 0) __builtin_trap();  // no table holds 65536 entries
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset(data, size, true);
    char program[] = "C:\\FUZZ\\KAVRIL.EXE";
    char name[] = "K_TEXT.DAT";
    char* argv[] = {program, name, nullptr};
    fuzz::run(reader_entry, 2, argv);
    // The blocks went with the run; the reader starts afresh next time.
    launchpath = nullptr;
    textinfo = nullptr;
    buftxt = nullptr;
    handletxt = -1;
    return 0;
}
