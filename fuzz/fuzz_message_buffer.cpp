// Any bytes as a stored message record (as a save holds one): the record is brought into range,
// laid out again and every glyph and ruby position computed, and appending more text to it stays
// inside the record.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/byte_io.h"
#include "presentation/message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MessageBuffer buffer;
    ByteReader in(std::span<const uint8_t>(data, size));
    if (!buffer.Read(in))
        return 0;
    CMessageText engine;
    engine.SetVertical(buffer.vertical);
    engine.SetAlign(buffer.font.alignment);
    engine.Layout(buffer);
    volatile int sink = 0;
    for (int i = 0; i < buffer.glyphCount; ++i)
        sink = sink + engine.GlyphPos(buffer, i).x;
    for (int r = 0; r < buffer.rubyCount; ++r)
        sink = sink + engine.RubyPos(buffer, r, 0).y;
    // The rest of the input, if any, appended as text.
    const size_t rest = in.Remaining();
    std::string_view text(reinterpret_cast<const char*>(data + size - rest), rest);
    engine.Append(buffer, text, 400);
    if (buffer.glyphCount < 0 || buffer.glyphCount > message::kMaxGlyphs)
        __builtin_trap();
    engine.LayoutFixedSize(buffer, 18);
    return 0;
}
