/*
 * Turns message text into glyph records inside a MessageBuffer that the caller owns; the engine
 * object itself holds settings, the icon list and a renderer pointer. Appending writes glyphs
 * behind the current count, inserts automatic breaks and then runs LayoutPass, which stores x and
 * y relative to the start of the text. Origin, alignment, gaps and direction are added later, when
 * GlyphPos or RubyPosition is asked, so changing them needs no new layout. A reveal starts a glyph
 * with SetGlyphFade, and repeated DrawFade calls advance it until IsFadeDone answers 1.
 */
#include "presentation/message_text.h"

#include <algorithm>
#include <utility>

#include "engine/alpha_plane.h"
#include "engine/direct_draw_surface.h"
#include "game/csv_reader.h"
#include "game/option_block.h"
#include "platform/text.h"
#include "presentation/text_renderer.h"

namespace {

using namespace message;

// Characters that may not begin a line, as Shift-JIS byte pairs.
constexpr uint16_t kNoLineStart[] = {
    0x818B, 0x8166, 0x8168, 0x81F1, 0x818C, 0x818D, 0x818E, 0x8141, 0x8142,
    0x8158, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x816C, 0x814A, 0x814B,
    0x8154, 0x8155, 0x8145, 0x8152, 0x8153, 0x8149, 0x8193, 0x816A, 0x8148,
};
// Characters that may not end a line.
constexpr uint16_t kNoLineEnd[] = {
    0x8165, 0x8167, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179,
    0x816B, 0x8190, 0x8169, 0x816D, 0x816F, 0x8192, 0x818F,
};

// Looks at the first two bytes alone, so a caller may pass the whole rest of a text. Empty,
// single-byte and cut-off characters are in no table.
template <size_t N>
bool InTable(std::string_view character, const uint16_t (&table)[N]) {
    if (character.size() < 2 || !platform::IsLeadByte(character[0]))
        return false;
    // The low byte must be unsigned before the OR: where char is signed, a second byte such as
    // 0x8B would sign-extend and overwrite the lead byte.
    const uint16_t code = static_cast<uint16_t>((static_cast<uint8_t>(character[0]) << 8) |
                                                static_cast<uint8_t>(character[1]));
    return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

// A swallowed break does not count: it neither ends a line nor uses up an entry of the line table.
bool IsLineBreak(const GlyphItem& glyph) {
    return glyph.kind == kBreak;
}

uint8_t ToByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

constexpr char kIconList[] = "iconlist.csv";

// The alpha of a glyph at fade step `step` (1..10), scaled by the master alpha.
int FadeAlpha(int step, int master) {
    // Integer tenths of 255: step 5 gives 127 and step 10 gives 255.
    if (master == 255)
        return step * 255 / 10;
    // The scaled step is cut to a whole number before it becomes an alpha: step 10 at master 128
    // is 1280 / 255 = 5, so 127, while step 1 gives 0.
    return (step * master / 255) * 255 / 10;
}

// Recounted from the glyphs for each append, so several appends to one buffer share the same limit
// of lines.
int CountBreaks(const MessageBuffer& buffer) {
    int breaks = 0;
    for (int i = 0; i < buffer.glyphCount; ++i)
        breaks += IsLineBreak(buffer.glyphs[i]) ? 1 : 0;
    return breaks;
}

}  // namespace

// Each glyph keeps the size it was appended with, so this reaches later glyphs and leaves those
// already in a buffer alone.
int CMessageText::SetFontSize(int size) {
    size_ = size;
    return 1;
}

int CMessageText::SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
    return 1;
}

int CMessageText::SetColor(int red, int green, int blue) {
    color_ = {ToByte(red), ToByte(green), ToByte(blue)};
    return 1;
}

int CMessageText::SetAlign(int alignment) {
    alignment_ = alignment;
    return 1;
}

// The width also serves vertical text: GlyphPos counts its columns leftwards from areaWidth_,
// whatever the alignment.
int CMessageText::SetAlignArea(int alignment, int width, int height) {
    alignment_ = alignment;
    areaWidth_ = width;
    areaHeight_ = height;
    return 1;
}

// Sets the engine's flag and the renderer's angle. GlyphPos and AlignOffset go by the buffer's own
// vertical field, which this does not touch.
int CMessageText::SetVertical(int vertical) {
    vertical_ = vertical;
    if (renderer_)
        renderer_->SetAngle(vertical == 1 ? 270 : 0);
    return 1;
}

int CMessageText::LoadColors(const OptionBlock& options) {
    color_ = options.textColor;
    readColor_ = options.readTextColor;
    readColorOn_ = options.readColorOn;
    return 1;
}

int CMessageText::Clear(MessageBuffer& buffer) {
    buffer.Clear();
    return 1;
}

bool CMessageText::IsNoLineStart(std::string_view character) {
    return InTable(character, kNoLineStart);
}

bool CMessageText::IsNoLineEnd(std::string_view character) {
    return InTable(character, kNoLineEnd);
}

// Fills slots from the old count onwards, one text character or CR LF per round, with an automatic
// break put in front where the line is full. On a 0 the glyphs that fitted stay in the buffer, and
// the layout runs in either case.
int CMessageText::AppendText(MessageBuffer& buffer, std::string_view text, int max, int size,
                             int red, int green, int blue) {
    const std::array<uint8_t, 3> color{ToByte(red), ToByte(green), ToByte(blue)};
    int result = 1;
    int i = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    if (!text.empty() && max > 0) {
        int limit = i + max;
        // Lines begun so far: a 21st line has no room in the line table, so a glyph that needs
        // one is treated like a full buffer.
        int breaks = CountBreaks(buffer);
        // Set by an automatic break; only a CR LF right behind it is swallowed, so an author's
        // own line break is never lost.
        bool autoBreak = false;
        size_t p = 0;
        auto start = [&](GlyphItem& glyph) {
            // The slot may hold a glyph from earlier use. The reset also puts fade at 0, so new
            // glyphs start hidden.
            glyph = GlyphItem{};
            glyph.size = size;
            glyph.color = color;
        };
        while (true) {
            // Reached with text still left to place, so a last character that exactly fills slot
            // 399 still answers 1.
            if (i >= kMaxGlyphs) {
                result = 0;
                break;
            }
            start(buffer.glyphs[i]);
            const std::string_view rest = text.substr(p);
            // Tested before the character is placed: with 30 per line, the 31st full-width
            // character gets a break in front of it. A closing mark stays on the full line, taking
            // it to 31, and the character after it breaks instead. lineWidth lives in the buffer,
            // so the count carries on from one append to the next.
            if (buffer.lineWidth >= static_cast<float>(charsPerLine_) && !IsNoLineStart(rest)) {
                // breaks + 1 is the number of lines in use: with 19 breaks all 20 lines are taken
                // and another break is refused.
                if (breaks + 1 >= kMaxLines) {
                    // The slot was already given a size and colour. It is emptied again because
                    // the count will not include it.
                    buffer.glyphs[i] = GlyphItem{};
                    result = 0;
                    break;
                }
                buffer.glyphs[i].kind = kBreak;
                buffer.lineWidth = 0;
                autoBreak = true;
                ++breaks;
                // The inserted break takes a slot but no text, so the limit moves with it: from 10
                // glyphs with max 5 it is 15, and 16 after one automatic break. Breaks written in
                // the text do count towards max.
                ++limit;
                ++i;
                // The break itself took slot 399. It stays, and the character that needed the new
                // line is dropped.
                if (i >= kMaxGlyphs) {
                    result = 0;
                    break;
                }
                start(buffer.glyphs[i]);
            }
            GlyphItem& glyph = buffer.glyphs[i];
            // rest is not empty here: the loop starts with a non-empty text and leaves as soon as
            // p reaches its end.
            const uint8_t lead = static_cast<uint8_t>(rest[0]);
            size_t used = 1;
            if (platform::IsLeadByte(lead) && rest.size() >= 2) {
                glyph.kind = kDoubleByte;
                used = 2;
                std::copy_n(rest.begin(), 2, glyph.text.begin());
                buffer.lineWidth += 1.0f;
                autoBreak = false;
            } else if (lead == '\r' && autoBreak) {
                // The line has already ended at the automatic break, so this glyph uses a slot
                // without starting another line. Clearing autoBreak lets a second CR LF make a
                // break of its own.
                glyph.kind = kSwallowedBreak;
                used = std::min<size_t>(2, rest.size());
                buffer.lineWidth -= 2.0f;
                autoBreak = false;
            } else if (lead == '\r') {
                if (breaks + 1 >= kMaxLines) {
                    glyph = GlyphItem{};
                    result = 0;
                    break;
                }
                glyph.kind = kBreak;
                // The CR and the byte behind it, when there is one.
                used = std::min<size_t>(2, rest.size());
                // Written breaks keep their bytes, while automatic ones leave text empty.
                std::copy_n(rest.begin(), used, glyph.text.begin());
                buffer.lineWidth = 0;
                ++breaks;
            } else {
                // A single-byte character, or a lead byte cut off at the end of the text.
                glyph.kind = kSingleByte;
                glyph.text[0] = static_cast<char>(lead);
                buffer.lineWidth += 0.5f;
                autoBreak = false;
            }
            p += used;
            if (p >= text.size()) {
                ++i;
                break;
            }
            ++i;
            if (i >= limit)
                break;
        }
        // On each way out of the loop i is one past the last finished glyph, so a refused slot is
        // not counted.
        buffer.glyphCount = i;
    }
    Layout(buffer);
    return result;
}

int CMessageText::Append(MessageBuffer& buffer, std::string_view text, int max) {
    return AppendText(buffer, text, max, size_, color_[0], color_[1], color_[2]);
}

// The count before and after the append gives the base range: 10 glyphs plus two characters, with
// no break inserted, is 10..11. A 0 does not take the text back: what was appended stays, without
// ruby.
int CMessageText::AppendRuby(MessageBuffer& buffer, std::string_view text, int max,
                             std::string_view ruby) {
    const int first = buffer.glyphCount;
    if (!Append(buffer, text, max))
        return 0;
    if (buffer.glyphCount <= first)
        return 0;
    return AddRuby(buffer, ruby, first, buffer.glyphCount - 1);
}

int CMessageText::AddRuby(MessageBuffer& buffer, std::string_view ruby, int first, int last) {
    if (buffer.rubyCount < 0 || buffer.rubyCount >= kMaxRuby)
        return 0;
    if (first < 0 || first >= buffer.glyphCount || last < first || last >= buffer.glyphCount)
        return 0;
    RubyEntry& entry = buffer.ruby[buffer.rubyCount];
    entry = RubyEntry{};
    entry.used = 1;
    entry.first = first;
    entry.last = last;
    platform::CopyBounded(entry.text, ruby);
    // Copied here because the layout of the append has already run; later layouts refresh both
    // values.
    entry.x = buffer.glyphs[first].x;
    entry.y = buffer.glyphs[first].y;
    ++buffer.rubyCount;
    return 1;
}

int CMessageText::Layout(MessageBuffer& buffer) const {
    LayoutPass(buffer, 0);
    return 1;
}

// Overwrites the size stored in the glyphs, so a later Layout of the same buffer works with the
// fixed size, not the earlier ones.
int CMessageText::LayoutFixedSize(MessageBuffer& buffer, int size) const {
    LayoutPass(buffer, size);
    return 1;
}

// One walk over the glyphs with a running x, y and line height. Two full-width glyphs of size 24
// get x 0 and 23 and the next line y 27; with a fixed size of 24 they get 0 and 24, and y 24. The
// line-breaking rules swap neighbouring glyphs in the buffer itself, so the pass can change their
// order.
void CMessageText::LayoutPass(MessageBuffer& buffer, int fixedSize) const {
    const int count = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    const int extraHeight = fixedSize != 0 ? 0 : 3;
    const int overlap = fixedSize != 0 ? 0 : 1;
    int x = 0;
    int y = 0;
    int line = 0;
    int height = 0;
    buffer.lineHeight.fill(0);
    // 0 marks a line that no break has closed, which AlignOffset reads as running to the glyph
    // count. A real entry is k + 1 and so at least 1.
    buffer.lineEnd.fill(0);
    // Places glyph k at the running position and lets it raise the line's height; run again
    // on a glyph that a kinsoku move brought into slot k.
    auto place = [&](GlyphItem& glyph) {
        if (fixedSize != 0 && glyph.size != 0)
            glyph.size = fixedSize;
        glyph.x = x;
        glyph.y = y;
        glyph.line = line;
        // The comparison includes the extra 3: after a glyph of 24 the height is 27, so one of 26
        // leaves it there and one of 28 raises it to 31.
        if (height < glyph.size)
            height = glyph.size + extraHeight;
    };
    for (int k = 0; k < count; ++k) {
        GlyphItem& glyph = buffer.glyphs[k];
        // Breaks are placed too, so an empty line is as high as its break's size asks.
        place(glyph);
        // Already placed, so it can raise the line's height, but it neither moves x nor closes the
        // line.
        if (glyph.kind == kSwallowedBreak)
            continue;
        const bool hasNext = k + 1 < count;
        // Push: an opening bracket never ends a line; it moves behind the break.
        if (hasNext && glyph.kind == kDoubleByte && IsNoLineEnd(message::GlyphText(glyph)) &&
            IsLineBreak(buffer.glyphs[k + 1])) {
            // Slot k now holds the break, which needs this position; the bracket is placed in the
            // next round, as the first glyph of the new line. No character is in both tables, so
            // the pull below does not undo this swap.
            std::swap(glyph, buffer.glyphs[k + 1]);
            place(glyph);
        }
        // Pull: a closing mark never starts a line; it moves back in front of the break, which
        // is then looked at again in the next slot.
        if (hasNext && IsLineBreak(glyph) &&
            IsNoLineStart(message::GlyphText(buffer.glyphs[k + 1]))) {
            // Slot k now holds the mark and falls through to the x advance. With two closing marks
            // behind a break, the break moves back one slot per round until both stand in front of
            // it.
            std::swap(glyph, buffer.glyphs[k + 1]);
            place(glyph);
        }
        if (IsLineBreak(glyph)) {
            // Lines past the table are still placed and still move y; they just have no entry.
            if (line < kMaxLines) {
                buffer.lineHeight[line] = height;
                buffer.lineEnd[line] = k + 1;
            }
            ++line;
            y += height;
            x = 0;
            height = 0;
        } else {
            // The overlap draws neighbours one pixel together: size 24 advances 23, or 11 for a
            // single-byte character.
            x += message::GlyphAdvance(glyph) - overlap;
        }
    }
    // The last line has no break to store its height, so it is stored after the walk.
    if (line < kMaxLines)
        buffer.lineHeight[line] = height;
    for (int r = 0; r < std::clamp(buffer.rubyCount, 0, kMaxRuby); ++r) {
        RubyEntry& entry = buffer.ruby[r];
        if (entry.first >= 0 && entry.first < count) {
            entry.x = buffer.glyphs[entry.first].x;
            entry.y = buffer.glyphs[entry.first].y;
        }
    }
}

// Meant to go before the choice's text is appended, with EndChoice after it: 12 glyphs, then 5
// more, give first 12 and end 17. A given index is stored unchecked.
int CMessageText::BeginChoice(MessageBuffer& buffer, int n, int first) const {
    ChoiceRange* choice = GetChoice(buffer, n);
    if (!choice)
        return 0;
    choice->active = 1;
    choice->first = first == -1 ? buffer.glyphCount : first;
    return 1;
}

int CMessageText::EndChoice(MessageBuffer& buffer, int n, int end) const {
    ChoiceRange* choice = GetChoice(buffer, n);
    if (!choice)
        return 0;
    choice->end = end == -1 ? buffer.glyphCount : end;
    return 1;
}

int CMessageText::SetChoiceText(MessageBuffer& buffer, int n, std::string_view text) const {
    ChoiceRange* choice = GetChoice(buffer, n);
    if (!choice)
        return 0;
    platform::CopyBounded(choice->text, text);
    return 1;
}

ChoiceRange* CMessageText::GetChoice(MessageBuffer& buffer, int n) const {
    return n >= 0 && n < kMaxChoices ? &buffer.choices[n] : nullptr;
}

// The range is half-open, and an empty or reversed one gives 0. Whole advances are added, so two
// full-width glyphs of 24 count 48 although the normal layout sets them 23 apart.
int CMessageText::RangeWidth(const MessageBuffer& buffer, int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, kMaxGlyphs);
    int width = 0;
    for (int k = from; k < to; ++k) {
        const GlyphItem& glyph = buffer.glyphs[k];
        // Breaks take no room, swallowed ones included, or aligned lines would sit off centre.
        if (glyph.kind != kBreak && glyph.kind != kSwallowedBreak)
            width += message::GlyphAdvance(glyph);
    }
    return width;
}

int CMessageText::AlignOffset(const MessageBuffer& buffer, int line) const {
    int width = 0;
    if (line >= 0 && line < kMaxLines) {
        const int from = line == 0 ? 0 : buffer.lineEnd[line - 1];
        const int to = buffer.lineEnd[line] == 0 ? buffer.glyphCount : buffer.lineEnd[line];
        width = RangeWidth(buffer, from, to);
    }
    // Vertical lines run down the area's height. Ten full-width glyphs of 24 in a width of 1024
    // leave 784: 392 for centre, 784 for right. A line longer than the area gives a negative
    // offset and starts before the origin.
    const int free = (buffer.vertical == 1 ? areaHeight_ : areaWidth_) - width;
    switch (alignment_) {
        case 1:
            return free / 2;
        case 2:
            return free;
        default:
            return 0;
    }
}

int CMessageText::LineHeightOf(const MessageBuffer& buffer, int line) const {
    return line >= 0 && line < kMaxLines ? buffer.lineHeight[line] : 0;
}

TextPoint CMessageText::GlyphPos(const MessageBuffer& buffer, int n) const {
    if (n < 0 || n >= kMaxGlyphs)
        return {};
    const GlyphItem& glyph = buffer.glyphs[n];
    const int height = LineHeightOf(buffer, glyph.line);
    const int gap = (lineGapOn_ == 1 ? lineGap_ : 0) + (rubySpaceOn_ == 1 ? rubySize_ : 0);
    const int along = originX_ + glyph.x + AlignOffset(buffer, glyph.line);
    const int top = originY_ + glyph.y + (glyph.line + 1) * gap;
    // Lines become columns from right to left: with width 1024, top 14 and height 27, the first
    // column is at x 983. originX_ then shifts down the screen and originY_ to the left.
    if (buffer.vertical == 1)
        return {areaWidth_ - top - height, along};
    // Glyphs stand on the bottom of the line, so a smaller one sits lower: size 24 in a height of
    // 27 is moved down by 3.
    return {along, top + height - glyph.size};
}

TextPoint CMessageText::RubyPos(const MessageBuffer& buffer, int entry, int offset) const {
    return RubyPosition(buffer, entry, offset, 0);
}

TextPoint CMessageText::RubyPosBacklog(const MessageBuffer& buffer, int entry, int offset) const {
    return RubyPosition(buffer, entry, offset, 2);
}

TextPoint CMessageText::RubyPosition(const MessageBuffer& buffer, int entry, int offset,
                                     int lift) const {
    if (entry < 0 || entry >= kMaxRuby)
        return {};
    const RubyEntry& ruby = buffer.ruby[entry];
    if (ruby.first < 0 || ruby.first >= kMaxGlyphs)
        return {};
    const GlyphItem& base = buffer.glyphs[ruby.first];
    const TextPoint at = GlyphPos(buffer, ruby.first);
    const int width = RangeWidth(buffer, ruby.first, ruby.last + 1);
    const int bytes = static_cast<int>(platform::FieldText(ruby.text).size());
    // Centres the ruby over its base glyphs at 5 pixels a byte. Two base glyphs of 24 are 48 wide;
    // 8 bytes of ruby start at 24 - 20 = 4, and the character at byte 2 at 14. The 5 is half the
    // default rubySize_, so the two belong together.
    const int offsetAlong = width / 2 + 5 * offset - (5 * bytes) / 2;
    const int height = LineHeightOf(buffer, base.line);
    // The size terms cancel and leave at.x + height, the right edge of the column, whatever the
    // base glyph's size.
    if (buffer.vertical == 1)
        return {at.x + base.size - (base.size - height), at.y + offsetAlong};
    // The base size cancels against GlyphPos, so ruby keeps one height along a line: 8 pixels
    // above the line's top with the default ruby size, before the lift.
    return {at.x + offsetAlong, at.y - rubySize_ + (base.size - height) + 2 - lift};
}

int CMessageText::LoadIconList(const game::ArchiveReader& read) {
    return LoadIconCsv(read, kIconList);
}

int CMessageText::LoadIconCsv(const game::ArchiveReader& read, std::string_view name) {
    // Emptied first, so a failed read leaves no old icons behind. Glyphs store an index into this
    // list, so after a reload older buffers refer to the new rows.
    icons_ = {};
    iconCount_ = 0;
    std::vector<uint8_t> bytes;
    if (!read || !read(name, bytes))
        return 1;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CCsvReader csv;
    std::array<char, 260> line{};
    size_t pos = csv.SkipLine(table, 0);
    while (pos < table.size() && iconCount_ < kMaxIcons) {
        pos = csv.ReadLine(table, pos, line);
        const std::string_view row = platform::FieldText(line);
        if (row.empty())
            break;
        // The row takes its index before its fields are read, so indexes follow the row order of
        // the file.
        IconEntry& icon = icons_[iconCount_++];
        csv.GetField(row, icon.name, ',', 1);
        csv.GetField(row, icon.file, ',', 2);
    }
    return 1;
}

int CMessageText::FindIcon(std::string_view name) const {
    for (int i = 0; i < iconCount_; ++i) {
        if (platform::FieldText(icons_[i].name) == name)
            return i;
    }
    return -1;
}

// An unknown name still takes a glyph, with icon -1 and the full width. lineWidth is left alone,
// so icons do not count towards the characters per line.
int CMessageText::AppendIcon(MessageBuffer& buffer, std::string_view name) {
    const int n = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    if (n >= kMaxGlyphs)
        return 0;
    GlyphItem& glyph = buffer.glyphs[n];
    glyph = GlyphItem{};
    glyph.kind = kIcon;
    glyph.size = size_;
    glyph.color = color_;
    glyph.icon = FindIcon(name);
    buffer.glyphCount = n + 1;
    Layout(buffer);
    return 1;
}

// The -1 that FindIcon gives for an unknown name may be passed straight in and yields an empty
// name.
int CMessageText::GetIconFile(int n, char* out, size_t size) const {
    const std::string_view file =
        n >= 0 && n < iconCount_ ? platform::FieldText(icons_[n].file) : std::string_view{};
    platform::CopyBounded(out, size, file);
    return 1;
}

int CMessageText::SetGlyphFade(MessageBuffer& buffer, int n, int step) const {
    if (n < 0 || n >= std::min(buffer.glyphCount, kMaxGlyphs))
        return 0;
    buffer.glyphs[n].fade = step;
    for (int r = 0; r < std::clamp(buffer.rubyCount, 0, kMaxRuby); ++r) {
        // Ruby follows the first glyph of its range, so it appears together with that glyph and
        // not with the last.
        if (buffer.ruby[r].first == n)
            buffer.ruby[r].fade = step;
    }
    return 1;
}

// The fades are set before the test, so a glyph halfway through its fade jumps to 10 even when the
// answer is 0. The answer depends on revealed alone.
int CMessageText::ShowAll(MessageBuffer& buffer) const {
    const int count = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    for (int k = 0; k < count; ++k)
        SetGlyphFade(buffer, k, kFadeShown);
    if (buffer.revealed == count)
        return 0;
    buffer.revealed = count;
    return 1;
}

// Breaks count like other glyphs: one left at step 0 keeps the answer at 0.
int CMessageText::IsFadeDone(const MessageBuffer& buffer) const {
    const int count = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    for (int k = 0; k < count; ++k) {
        if (buffer.glyphs[k].fade < kFadeShown)
            return 0;
    }
    return 1;
}

// Each call is one step of the fade, so the buffer changes. Glyphs are read from source at their
// GlyphPos under the current settings, so source must have been drawn with the same origin,
// alignment and gaps.
int CMessageText::DrawFade(MessageBuffer& buffer, CDirectDrawSurface& target, int offsetX,
                           int offsetY, CDirectDrawSurface& source, int master) const {
    const int count = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    for (int k = 0; k < count; ++k) {
        GlyphItem& glyph = buffer.glyphs[k];
        // Step 0 is left alone: a fade has to be started from outside with a step of 1 or more.
        if (glyph.fade <= 0)
            continue;
        TextPoint at = GlyphPos(buffer, k);
        // A half-width glyph's box is its own cell, so it never shows its neighbour early.
        const int width = message::GlyphAdvance(glyph);
        const int height = glyph.size;
        if (glyph.fade >= kFadeShown) {
            if (master == 255) {
                target.BitBlt(at.x + offsetX, at.y + offsetY, width, height, source, at.x, at.y, 2);
            } else {
                target.BitBltAlpha(at.x + offsetX, at.y + offsetY, width, height, source, at.x,
                                   at.y, FadeAlpha(kFadeShown, master));
            }
            continue;
        }
        // Advanced before drawing: a glyph set to 1 is first drawn at step 2, alpha 51, and the
        // ninth call draws it at step 10.
        ++glyph.fade;
        at.x = std::max(at.x, 0);
        at.y = std::max(at.y, 0);
        target.BitBltAlpha(at.x + offsetX, at.y + offsetY, width, height, source, at.x, at.y,
                           FadeAlpha(glyph.fade, master));
    }
    for (int r = 0; r < std::clamp(buffer.rubyCount, 0, kMaxRuby); ++r) {
        const RubyEntry& ruby = buffer.ruby[r];
        // The ruby's own fade just tells whether it has begun. Its strength comes from the base
        // glyph's step, which the loop above has already advanced.
        if (ruby.fade <= 0 || ruby.first < 0 || ruby.first >= count)
            continue;
        const int baseStep = buffer.glyphs[ruby.first].fade;
        const bool opaque = master == 255 && baseStep >= kFadeShown;
        // Step 5 gives 127, and with master 128 that becomes 127 * 128 / 255 = 63.
        int alpha = std::min(baseStep, kFadeShown) * 255 / 10;
        if (master != 255)
            alpha = alpha * master / 255;
        const std::string_view text = platform::FieldText(ruby.text);
        // Goes by character, because j is the byte offset RubyPos expects and a double-byte
        // character must be copied whole: 10 pixels for two bytes, 5 for one, at the default ruby
        // size.
        for (size_t j = 0; j < text.size();) {
            const size_t bytes = platform::CharLength(text, j);
            const TextPoint at = RubyPos(buffer, r, static_cast<int>(j));
            const int width = rubySize_ / 2 * static_cast<int>(bytes);
            if (opaque) {
                target.BitBlt(at.x + offsetX, at.y + offsetY, width, rubySize_, source, at.x, at.y,
                              2);
            } else {
                target.BitBltAlpha(at.x + offsetX, at.y + offsetY, width, rubySize_, source, at.x,
                                   at.y, alpha);
            }
            j += bytes;
        }
    }
    return 1;
}

int CMessageText::ClearSurface(CDirectDrawSurface& surface) const {
    if (!surface.GetDDSurface())
        return 1;
    surface.FillRect(0, 0, surface.GetWidth(), surface.GetHeight(), 0, 0, 0);
    // The alpha plane has its own size and may be absent or not yet created, so it is tested and
    // filled separately from the pixels.
    CAlphaPlane* plane = surface.GetAlphaPlane();
    if (plane && plane->IsCreated())
        plane->FillRect(0, 0, plane->GetWidth(), plane->GetHeight(), 0);
    return 1;
}
