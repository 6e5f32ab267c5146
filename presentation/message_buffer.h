#pragma once
// One message as the text engine lays it out: up to 400 glyphs with their line table, ruby and
// choice ranges, the speaker, how far the reveal has come, and the window's position and font
// state. Save files store the whole record (kRecordSize bytes) byte for byte, so it is written
// and read field by field at fixed offsets, and a record read from a file is brought back into
// range before anything uses it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text.h"

class ByteReader;
class ByteWriter;

namespace message {

inline constexpr int kMaxGlyphs = 400;
inline constexpr int kMaxLines = 20;
inline constexpr int kMaxRuby = 20;
inline constexpr int kMaxChoices = 20;

// Glyph kinds.
inline constexpr int kDoubleByte = 0;
inline constexpr int kSingleByte = 1;
inline constexpr int kBreak = 2;           // written CR LF or automatic
inline constexpr int kSwallowedBreak = 3;  // a CR LF that met an automatic break
inline constexpr int kIcon = 4;

inline constexpr int kFadeShown = 10;  // fade steps run 1..9, then the glyph is shown

}  // namespace message

struct GlyphItem {
    static constexpr size_t kSize = 36;

    std::array<char, 4> text{};  // the character's bytes, NUL-filled
    int32_t kind = 0;
    int32_t size = 0;  // cell height; the cell width for all kinds but single-byte (half)
    int32_t x = 0;     // along the line, from the line's start
    int32_t y = 0;     // top of the line, from the first line's top
    std::array<uint8_t, 3> color{};
    int32_t line = 0;
    int32_t icon = 0;  // icon list index for icons, -1 when the name was not found
    int32_t fade = 0;  // 0 not shown, 1..9 fading in, 10 shown
};

struct RubyEntry {
    static constexpr size_t kSize = 56;

    int32_t used = 0;
    int32_t first = 0;  // first and last base glyph
    int32_t last = 0;
    std::array<char, 32> text{};
    int32_t x = 0;  // copied from the first base glyph by the layout
    int32_t y = 0;
    int32_t fade = 0;
};

struct ChoiceRange {
    static constexpr size_t kSize = 272;

    int32_t active = 0;
    int32_t first = 0;  // first glyph of the choice
    int32_t end = 0;    // one past its last glyph
    std::array<char, 260> text{};
};

// A window's text settings, kept with its buffer so that a save restores them.
struct FontState {
    static constexpr size_t kSize = 80;

    std::array<char, 32> pictureName{};  // window picture named by the script
    int32_t frameHidden = 1;             // 1: the frame picture is not drawn
    int32_t fadeLevel = 0;               // 0..255
    std::array<uint8_t, 3> color{};
    std::array<uint8_t, 3> defaultColor{};
    int32_t size = 24;
    int32_t secondSize = 24;
    int32_t defaultSize = 24;
    int32_t secondDefaultSize = 24;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t vertical = 0;
    int32_t alignment = 0;  // 0 left, 1 centre, 2 right
};

struct MessageBuffer {
    static constexpr size_t kRecordSize = 21260;
    // Clear empties everything before this offset: the window position and the font state
    // behind it survive every clear of the window.
    static constexpr size_t kClearedSize = 21172;

    std::array<GlyphItem, message::kMaxGlyphs> glyphs{};
    int32_t glyphCount = 0;
    float lineWidth = 0;  // full-width characters on the current line while appending
    std::array<int32_t, message::kMaxLines> lineHeight{};
    std::array<int32_t, message::kMaxLines> lineEnd{};  // first glyph behind the line's break
    std::array<RubyEntry, message::kMaxRuby> ruby{};
    int32_t rubyCount = 0;
    std::array<ChoiceRange, message::kMaxChoices> choices{};
    int32_t vertical = 0;
    std::array<char, 32> speaker{};
    int32_t revealed = 0;  // glyphs whose fade has started
    int32_t windowX = 0;
    int32_t windowY = 0;
    FontState font{};

    // Zero-fills the record up to kClearedSize.
    void Clear();

    void Write(ByteWriter& out) const;
    // Reads kRecordSize bytes and brings them into range (CheckFromFile); false, and nothing
    // changed, when fewer remain.
    bool Read(ByteReader& in);
    // A record from a file: counts, indexes, sizes and fade steps inside their ranges, texts
    // terminated, line ends and the reveal inside the glyph count, the window on the screen.
    // The caller lays the buffer out again afterwards.
    void CheckFromFile();
};

namespace message {

// The character a glyph holds (empty for breaks and icons).
inline std::string_view GlyphText(const GlyphItem& glyph) {
    return platform::FieldText(glyph.text);
}

// The room a glyph takes along its line: its size, half of it for a single-byte character.
inline int GlyphAdvance(const GlyphItem& glyph) {
    return glyph.kind == kSingleByte ? glyph.size / 2 : glyph.size;
}

}  // namespace message

// Where each field of the stored record begins.
namespace message_offsets {
inline constexpr size_t kGlyphs = 0;
inline constexpr size_t kGlyphCount = kGlyphs + message::kMaxGlyphs * GlyphItem::kSize;
inline constexpr size_t kLineWidth = kGlyphCount + 4;
inline constexpr size_t kLineHeight = kLineWidth + 4;
inline constexpr size_t kLineEnd = kLineHeight + message::kMaxLines * 4;
inline constexpr size_t kRuby = kLineEnd + message::kMaxLines * 4;
inline constexpr size_t kRubyCount = kRuby + message::kMaxRuby * RubyEntry::kSize;
inline constexpr size_t kChoices = kRubyCount + 4;
inline constexpr size_t kVertical = kChoices + message::kMaxChoices * ChoiceRange::kSize;
inline constexpr size_t kSpeaker = kVertical + 4;
inline constexpr size_t kRevealed = kSpeaker + 32;
inline constexpr size_t kWindowX = kRevealed + 4;
inline constexpr size_t kWindowY = kWindowX + 4;
inline constexpr size_t kFontState = kWindowY + 4;
inline constexpr size_t kEnd = kFontState + FontState::kSize;

static_assert(kGlyphCount == 14400 && kLineWidth == 14404 && kLineHeight == 14408);
static_assert(kLineEnd == 14488 && kRuby == 14568 && kRubyCount == 15688);
static_assert(kChoices == 15692 && kVertical == 21132 && kSpeaker == 21136);
static_assert(kRevealed == 21168 && kWindowX == MessageBuffer::kClearedSize);
static_assert(kWindowY == 21176 && kFontState == 21180);
static_assert(kEnd == MessageBuffer::kRecordSize);
}  // namespace message_offsets
