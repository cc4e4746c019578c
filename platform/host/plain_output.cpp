/*
 * Turns code page 437 bytes into glyphs appended to the caller's string; a lead byte stays held
 * between feed() calls until the next byte or finish() settles it.
 */
#include "platform/host/plain_output.h"

#include "platform/common/glyphs.h"
#include "platform/common/screen_model.h"

namespace dos::host {

void cp437_to_glyphs::feed(const char* bytes, std::size_t count, bool two_byte_chars, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (pending_lead_ != 0) {
            const std::uint8_t lead = pending_lead_;
            pending_lead_ = 0;
            if (byte >= 0x20) {
                // 0xF6 then 0x41 becomes the single cell 0xF641; a second byte of 0xF7 is used up
                // here too and opens no new pair.
                append(cell_glyph(static_cast<cell>(lead << 8 | byte)), out);
                continue;
            }
            append(cell_glyph(lead), out);  // a control byte cannot be a second byte
        }
        // The bytes that act on the screen model act on the terminal.
        if (byte == '\n' || byte == '\r' || byte == '\b' || byte == '\t' || byte == '\a') {
            // The control byte goes out raw, past the writer, so the writer's run is ended first.
            writer_.end(out);
            out += static_cast<char>(byte);
        } else if (two_byte_chars && (byte == 0xF6 || byte == 0xF7)) {
            pending_lead_ = byte;
        } else {
            append(cell_glyph(byte), out);
        }
    }
}

void cp437_to_glyphs::finish(std::string& out) {
    if (pending_lead_ != 0) append(cell_glyph(pending_lead_), out);
    // Cleared so that a later feed() does not pair its first byte with this lead.
    pending_lead_ = 0;
    writer_.end(out);
}

}  // namespace dos::host
