// The walk over the body shared by the counting and the filling scan: 200
// bytes at a time, with the state ("$" outside a text, "@" inside) carried
// over from block to block.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "strindex/steps.h"
#include "textres/layout.h"

namespace strindex {

// Calls at(delimiter, position) for every "@" that opens a text and every
// "$" that closes one, position counted in the file. Returns the number of
// bytes walked: less than size - begin only when a read fell short.
template <typename Visit>
std::uint32_t scan_body(int handle, std::uint32_t begin, std::uint32_t size, Visit at) {
    namespace layout = textres::layout;
    char state = layout::text_close;
    std::uint32_t offset = begin;
    std::uint32_t walked = 0;
    if (dos::file_seek(handle, begin) != 0) return 0;
    while (offset < size) {
        char rbuffer[block_size];
        const std::int32_t got = dos::file_read(handle, rbuffer, block_size);
        const std::uint32_t want = size - offset < block_size ? size - offset : block_size;
        const std::uint32_t have = got < 0 ? 0 : static_cast<std::uint32_t>(got);
        const std::uint32_t count = have < want ? have : want;
        for (std::uint32_t i = 0; i < count; ++i) {
            const char byte = rbuffer[i];
            if (byte == layout::text_open && state == layout::text_close) {
                state = layout::text_open;
                at(byte, offset + i);
            } else if (byte == layout::text_close && state == layout::text_open) {
                state = layout::text_close;
                at(byte, offset + i);
            }
        }
        walked += count;
        if (count < want) break;
        offset += block_size;
    }
    return walked;
}

}  // namespace strindex
