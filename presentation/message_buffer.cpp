/*
 * Turns a message window's state (glyphs, lines, ruby, choices, speaker, position and font) into a
 * record of fixed size and back. Write and Read go through the same fields in the same order with
 * matching helpers, so a change to one side needs the same change on the other and in kRecordSize.
 * Read checks the length once, fills the fields unchecked, then has CheckFromFile force counts,
 * indices and texts into range before it reports success.
 */
#include "presentation/message_buffer.h"

#include <algorithm>
#include <bit>

#include "engine/byte_io.h"

namespace {

// The logical screen, wide layout included: a window from a file is kept on it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 768;
// Larger characters than this fit no window; a stored size beyond it is damage.
constexpr int kMaxCharSize = 256;

// Writes all N bytes, including those behind the NUL, so the field takes the same room whatever
// the text's length.
template <size_t N>
void WriteText(ByteWriter& out, const std::array<char, N>& text) {
    out.WriteBytes(text.data(), N);
}

template <size_t N>
void WriteColor(ByteWriter& out, const std::array<uint8_t, N>& color) {
    out.WriteBytes(color.data(), N);
}

// The zero byte after the colour is filler that ReadGlyph skips; dropping it on one side would
// shift every later field.
void WriteGlyph(ByteWriter& out, const GlyphItem& g) {
    WriteText(out, g.text);
    out.WriteI32(g.kind);
    out.WriteI32(g.size);
    out.WriteI32(g.x);
    out.WriteI32(g.y);
    WriteColor(out, g.color);
    out.WriteU8(0);
    out.WriteI32(g.line);
    out.WriteI32(g.icon);
    out.WriteI32(g.fade);
}

void WriteRuby(ByteWriter& out, const RubyEntry& r) {
    out.WriteI32(r.used);
    out.WriteI32(r.first);
    out.WriteI32(r.last);
    WriteText(out, r.text);
    out.WriteI32(r.x);
    out.WriteI32(r.y);
    out.WriteI32(r.fade);
}

void WriteChoice(ByteWriter& out, const ChoiceRange& c) {
    out.WriteI32(c.active);
    out.WriteI32(c.first);
    out.WriteI32(c.end);
    WriteText(out, c.text);
}

// Two filler bytes follow the two colours, matched by the Skip(2) in ReadFontState.
void WriteFontState(ByteWriter& out, const FontState& f) {
    WriteText(out, f.pictureName);
    out.WriteI32(f.frameHidden);
    out.WriteI32(f.fadeLevel);
    WriteColor(out, f.color);
    WriteColor(out, f.defaultColor);
    out.WriteZeros(2);
    out.WriteI32(f.size);
    out.WriteI32(f.secondSize);
    out.WriteI32(f.defaultSize);
    out.WriteI32(f.secondDefaultSize);
    out.WriteI32(f.originX);
    out.WriteI32(f.originY);
    out.WriteI32(f.vertical);
    out.WriteI32(f.alignment);
}

// The reads below run on a reader that is known to hold the whole record.
template <size_t N>
void ReadArray(ByteReader& in, std::array<char, N>& text) {
    in.ReadBytes(text.data(), N);
}

template <size_t N>
void ReadArray(ByteReader& in, std::array<uint8_t, N>& bytes) {
    in.ReadBytes(bytes.data(), N);
}

// The result of ReadI32 is not looked at, since Read has already made sure the whole record is
// there.
int32_t ReadInt(ByteReader& in) {
    int32_t value = 0;
    in.ReadI32(value);
    return value;
}

void ReadGlyph(ByteReader& in, GlyphItem& g) {
    ReadArray(in, g.text);
    g.kind = ReadInt(in);
    g.size = ReadInt(in);
    g.x = ReadInt(in);
    g.y = ReadInt(in);
    ReadArray(in, g.color);
    in.Skip(1);
    g.line = ReadInt(in);
    g.icon = ReadInt(in);
    g.fade = ReadInt(in);
}

void ReadRuby(ByteReader& in, RubyEntry& r) {
    r.used = ReadInt(in);
    r.first = ReadInt(in);
    r.last = ReadInt(in);
    ReadArray(in, r.text);
    r.x = ReadInt(in);
    r.y = ReadInt(in);
    r.fade = ReadInt(in);
}

void ReadChoice(ByteReader& in, ChoiceRange& c) {
    c.active = ReadInt(in);
    c.first = ReadInt(in);
    c.end = ReadInt(in);
    ReadArray(in, c.text);
}

void ReadFontState(ByteReader& in, FontState& f) {
    ReadArray(in, f.pictureName);
    f.frameHidden = ReadInt(in);
    f.fadeLevel = ReadInt(in);
    ReadArray(in, f.color);
    ReadArray(in, f.defaultColor);
    in.Skip(2);
    f.size = ReadInt(in);
    f.secondSize = ReadInt(in);
    f.defaultSize = ReadInt(in);
    f.secondDefaultSize = ReadInt(in);
    f.originX = ReadInt(in);
    f.originY = ReadInt(in);
    f.vertical = ReadInt(in);
    f.alignment = ReadInt(in);
}

// Overwrites the last character, so a text that fills its array loses one byte but can be read as
// a C string.
template <size_t N>
void Terminate(std::array<char, N>& text) {
    text[N - 1] = 0;
}

// Any nonzero value counts as set: -5 becomes 1.
int Flag(int value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

// Empties the message but keeps the window's position and the font, which are copied out first
// because the assignment resets the whole object.
void MessageBuffer::Clear() {
    const int32_t x = windowX;
    const int32_t y = windowY;
    const FontState kept = font;
    *this = MessageBuffer{};
    windowX = x;
    windowY = y;
    font = kept;
}

// Unused slots of each array are written too, so the record's length does not depend on the
// counts.
void MessageBuffer::Write(ByteWriter& out) const {
    for (const GlyphItem& g : glyphs)
        WriteGlyph(out, g);
    out.WriteI32(glyphCount);
    // The float travels as its raw bits, so Read gets back exactly the same value without
    // rounding.
    out.WriteU32(std::bit_cast<uint32_t>(lineWidth));
    for (int32_t h : lineHeight)
        out.WriteI32(h);
    for (int32_t e : lineEnd)
        out.WriteI32(e);
    for (const RubyEntry& r : ruby)
        WriteRuby(out, r);
    out.WriteI32(rubyCount);
    for (const ChoiceRange& c : choices)
        WriteChoice(out, c);
    out.WriteI32(vertical);
    WriteText(out, speaker);
    out.WriteI32(revealed);
    out.WriteI32(windowX);
    out.WriteI32(windowY);
    WriteFontState(out, font);
}

bool MessageBuffer::Read(ByteReader& in) {
    // A short reader is turned down before any field changes, so the buffer keeps its earlier
    // content. Bytes beyond the record are left for the caller.
    if (in.Remaining() < kRecordSize)
        return false;
    for (GlyphItem& g : glyphs)
        ReadGlyph(in, g);
    glyphCount = ReadInt(in);
    lineWidth = std::bit_cast<float>(static_cast<uint32_t>(ReadInt(in)));
    for (int32_t& h : lineHeight)
        h = ReadInt(in);
    for (int32_t& e : lineEnd)
        e = ReadInt(in);
    for (RubyEntry& r : ruby)
        ReadRuby(in, r);
    rubyCount = ReadInt(in);
    for (ChoiceRange& c : choices)
        ReadChoice(in, c);
    vertical = ReadInt(in);
    ReadArray(in, speaker);
    revealed = ReadInt(in);
    windowX = ReadInt(in);
    windowY = ReadInt(in);
    ReadFontState(in, font);
    CheckFromFile();
    return true;
}

// The counts are clamped first, because the later checks use them as limits.
void MessageBuffer::CheckFromFile() {
    using namespace message;
    glyphCount = std::clamp(glyphCount, 0, kMaxGlyphs);
    // A NaN or huge width would keep every later append from breaking its line.
    if (!(lineWidth >= 0.0f && lineWidth <= static_cast<float>(kMaxGlyphs)))
        lineWidth = 0.0f;
    for (int i = 0; i < kMaxGlyphs; ++i) {
        GlyphItem& g = glyphs[i];
        // Slots past the count are reset, so nothing stale from the file remains behind the last
        // glyph.
        if (i >= glyphCount) {
            g = GlyphItem{};
            continue;
        }
        g.kind = std::clamp(g.kind, kDoubleByte, kIcon);
        // At most the two bytes of one character, so every reader meets a NUL.
        g.text[2] = g.text[3] = 0;
        g.size = std::clamp(g.size, 0, kMaxCharSize);
        g.line = std::clamp(g.line, 0, kMaxLines - 1);
        g.fade = std::clamp(g.fade, 0, kFadeShown);
        // The icon list's own size is checked where the icon is drawn.
        g.icon = std::max(g.icon, -1);
    }
    for (int32_t& h : lineHeight)
        h = std::clamp(h, 0, kMaxCharSize + 3);
    // An end may equal glyphCount, one past the last glyph.
    for (int32_t& e : lineEnd)
        e = std::clamp(e, 0, glyphCount);

    rubyCount = std::clamp(rubyCount, 0, kMaxRuby);
    for (int i = 0; i < kMaxRuby; ++i) {
        RubyEntry& r = ruby[i];
        // Both ends are inclusive glyph indices. With 10 glyphs, 3 to 9 is kept, while 3 to 10 or
        // 5 to 4 is dropped. rubyCount is not lowered for a dropped entry, so the others keep
        // their slots.
        const bool valid = i < rubyCount && glyphCount > 0 && r.first >= 0 &&
                           r.first < glyphCount && r.last >= r.first && r.last < glyphCount;
        if (!valid) {
            // An entry that points outside the glyphs is dropped rather than guessed at.
            r = RubyEntry{};
            continue;
        }
        r.used = Flag(r.used);
        Terminate(r.text);
        r.fade = std::clamp(r.fade, 0, kFadeShown);
    }
    for (ChoiceRange& c : choices) {
        c.active = Flag(c.active);
        c.first = std::clamp(c.first, 0, glyphCount);
        // The end is exclusive and clamped after first, which keeps the lower limit from exceeding
        // the upper one, as std::clamp requires. With 10 glyphs, first 12 and end 5 both become
        // 10, an empty range.
        c.end = std::clamp(c.end, c.first, glyphCount);
        Terminate(c.text);
    }
    vertical = Flag(vertical);
    Terminate(speaker);
    // Runs from 0 to glyphCount inclusive.
    revealed = std::clamp(revealed, 0, glyphCount);
    // Holds only the window's origin on the screen, at most 1279 across and 767 down; its extent
    // plays no part here.
    windowX = std::clamp(windowX, 0, kScreenWidth - 1);
    windowY = std::clamp(windowY, 0, kScreenHeight - 1);

    Terminate(font.pictureName);
    font.frameHidden = Flag(font.frameHidden);
    font.fadeLevel = std::clamp(font.fadeLevel, 0, 255);
    // The four sizes share one limit, so the loop goes over their addresses and clamps each in
    // place.
    for (int32_t* size : {&font.size, &font.secondSize, &font.defaultSize, &font.secondDefaultSize})
        *size = std::clamp(*size, 0, kMaxCharSize);
    font.originX = std::clamp(font.originX, 0, kScreenWidth - 1);
    font.originY = std::clamp(font.originY, 0, kScreenHeight - 1);
    font.vertical = Flag(font.vertical);
    font.alignment = std::clamp(font.alignment, 0, 2);
}
