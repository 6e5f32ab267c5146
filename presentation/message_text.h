#pragma once
// The message text engine: turns Shift-JIS message text into laid-out glyphs of a
// MessageBuffer. Appending breaks lines by a characters-per-line count and applies the two
// Japanese line-breaking tables; every append lays the whole buffer out again, so glyph and
// ruby positions are always current. The application creates one for the whole run; the scene
// keeps the buffers (one per window, the choice list, the backlog).

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "game/file_source.h"
#include "presentation/message_buffer.h"

class CDirectDrawSurface;
class CTextRenderer;
struct OptionBlock;

// An inline icon: the name a script's icon tag writes and the picture drawn for it.
struct IconEntry {
    std::array<char, 260> name{};
    std::array<char, 260> file{};
};

struct TextPoint {
    int x = 0;
    int y = 0;
};

class CMessageText {
public:
    static constexpr const char* kClassName = "CMessageText";

    // Loads a picture of the picture archives into a surface (an inline icon): 1 when loaded.
    using PictureLoader = std::function<int(std::string_view name, CDirectDrawSurface& surface)>;

    CMessageText() = default;

    // The renderer every drawing call goes through, and where icon pictures come from. Without
    // a renderer nothing is drawn.
    void Attach(CTextRenderer* renderer, PictureLoader loadPicture);

    // --- Settings (each answers 1) ---
    int SetFontSize(int size);
    int SetOrigin(int x, int y);
    int SetColor(int red, int green, int blue);
    int SetAlign(int alignment);
    int SetAlignArea(int alignment, int width, int height);
    int SetVertical(int vertical);
    // The text and read-text colours of the player's options.
    int LoadColors(const OptionBlock& options);

    int GetFontSize() const { return size_; }
    int GetVertical() const { return vertical_; }
    int GetAlign() const { return alignment_; }
    int GetStyle() const { return style_; }
    TextPoint GetOrigin() const { return {originX_, originY_}; }
    const std::array<uint8_t, 3>& GetColor() const { return color_; }
    const std::array<uint8_t, 3>& GetReadColor() const { return readColor_; }

    // --- Buffer operations ---
    int Clear(MessageBuffer& buffer);
    // Appends at most `max` glyphs of `text` and lays the buffer out: 1, or 0 when the buffer
    // filled up (400 glyphs or 20 lines) and the rest was dropped.
    int AppendText(MessageBuffer& buffer, std::string_view text, int max, int size, int red,
                   int green, int blue);
    // AppendText with the engine's own size and colour.
    int Append(MessageBuffer& buffer, std::string_view text, int max);
    // Appends `text` with `ruby` over it: 0 when nothing was appended or no ruby entry is left.
    int AppendRuby(MessageBuffer& buffer, std::string_view text, int max, std::string_view ruby);
    // Ruby over glyphs first..last: 0 when 20 entries are used or the range is not glyphs of
    // the buffer. The text is cut at 31 bytes on a character boundary.
    int AddRuby(MessageBuffer& buffer, std::string_view ruby, int first, int last);
    int Layout(MessageBuffer& buffer) const;
    // The layout of the backlog: every glyph at `size`, lines as high as their largest glyph,
    // no overlap between glyphs.
    int LayoutFixedSize(MessageBuffer& buffer, int size) const;

    // Choice ranges: 0 (or null) for a number outside 0..19. -1 stands for the glyph count.
    int BeginChoice(MessageBuffer& buffer, int n, int first) const;
    int EndChoice(MessageBuffer& buffer, int n, int end) const;
    int SetChoiceText(MessageBuffer& buffer, int n, std::string_view text) const;
    ChoiceRange* GetChoice(MessageBuffer& buffer, int n) const;

    // --- Geometry ---
    int RangeWidth(const MessageBuffer& buffer, int from, int to) const;
    int AlignOffset(const MessageBuffer& buffer, int line) const;
    // The screen position of glyph n.
    TextPoint GlyphPos(const MessageBuffer& buffer, int n) const;
    // The position of the ruby character at byte `offset` of entry `entry`'s text.
    TextPoint RubyPos(const MessageBuffer& buffer, int entry, int offset) const;
    // The same, 2 pixels higher, as the backlog draws it.
    TextPoint RubyPosBacklog(const MessageBuffer& buffer, int entry, int offset) const;

    // --- Inline icons ---
    static constexpr int kMaxIcons = 100;
    // "iconlist.csv" of the data archive through `read`: a header line, then rows whose second
    // and third fields are the icon's name and picture, up to an empty line or 100 rows. A
    // missing file leaves the list empty. Answers 1.
    int LoadIconCsv(const game::ArchiveReader& read, std::string_view name);
    int LoadIconList(const game::ArchiveReader& read);
    // The first icon of that name (byte for byte), -1 for none.
    int FindIcon(std::string_view name) const;
    int IconCount() const { return iconCount_; }
    // The next glyph becomes the icon `name` at the engine's size and colour: 1, or 0 when the
    // buffer is full.
    int AppendIcon(MessageBuffer& buffer, std::string_view name);
    // Icon n's picture name into `out` (zero-filled); empty for an icon outside the list.
    int GetIconFile(int n, char* out, size_t size) const;

    // --- Fades ---
    // Glyph n and the ruby over it take fade step `step`: 0 for n outside the glyphs.
    int SetGlyphFade(MessageBuffer& buffer, int n, int step) const;
    // Every glyph shown: 1, or 0 when every glyph had already been revealed.
    int ShowAll(MessageBuffer& buffer) const;
    // 1 when every glyph has finished its fade (an empty buffer too).
    int IsFadeDone(const MessageBuffer& buffer) const;
    // Composes the glyphs of `source` (the surface the buffer was rendered into) onto `target`
    // at their positions plus the offset, each by its fade step, and advances the steps of the
    // glyphs fading in. `master` scales everything (255: as they are).
    int DrawFade(MessageBuffer& buffer, CDirectDrawSurface& target, int offsetX, int offsetY,
                 CDirectDrawSurface& source, int master) const;
    // Black, with an alpha plane of 0, when the surface has pixels.
    int ClearSurface(CDirectDrawSurface& surface) const;

    // --- Drawing through the renderer ---
    // The whole buffer into `surface` (cleared first when `clearFirst` is 1): characters in
    // their colour, or the read-text colour when `read` asks and the options allow it, icons
    // scaled to the character size, ruby over its base glyphs. 0 when the surface has no pixels.
    int RenderGlyphs(const MessageBuffer& buffer, CDirectDrawSurface& surface, int offsetX,
                     int offsetY, int read, int clearFirst);
    int Render(const MessageBuffer& buffer, CDirectDrawSurface& surface, int read, int clearFirst) {
        return RenderGlyphs(buffer, surface, 0, 0, read, clearFirst);
    }
    // As the backlog draws an entry: positions taken from the engine's origin, ruby 2 pixels
    // higher.
    int RenderBacklogEntry(const MessageBuffer& buffer, CDirectDrawSurface& surface, int offsetX,
                           int offsetY, int read, int clearFirst);
    // A plain string (names, labels) at (x, y), CR LF starting a new line.
    int DrawString(std::string_view text, CDirectDrawSurface& surface, int x, int y, int size,
                   int red, int green, int blue);
    int DrawPlain(std::string_view text, CDirectDrawSurface& surface, int x, int y);
    int DrawPlainSized(std::string_view text, CDirectDrawSurface& surface, int x, int y, int size);
    // Whether read text takes the read-text colour (the options' first switch).
    void SetReadColorOn(int on) { readColorOn_ = on; }

    // --- Faces ---
    int SetFace(std::string_view name);
    std::string_view GetFace() const;
    // The index of the renderer's horizontal face of that name, 0 when there is none.
    int FindFace(std::string_view name) const;
    // Face n of the renderer's vertical or horizontal list; nothing for n beyond the list.
    int SetFaceByIndex(int n, int vertical);
    int SetFaceByName(std::string_view name);

    static bool IsNoLineStart(std::string_view character);
    static bool IsNoLineEnd(std::string_view character);

private:
    // The shared pass of Layout and LayoutFixedSize; `fixedSize` 0 is the normal layout.
    void LayoutPass(MessageBuffer& buffer, int fixedSize) const;
    TextPoint RubyPosition(const MessageBuffer& buffer, int entry, int offset, int lift) const;
    int LineHeightOf(const MessageBuffer& buffer, int line) const;

    int style_ = 2;
    int originX_ = 0;
    int originY_ = 0;
    int charsPerLine_ = 30;
    int size_ = 24;
    std::array<uint8_t, 3> color_{255, 255, 255};
    std::array<uint8_t, 3> readColor_{0, 255, 255};
    int alignment_ = 0;
    int areaWidth_ = 1024;
    int areaHeight_ = 768;
    int vertical_ = 0;
    int lineGapOn_ = 1;
    int rubySpaceOn_ = 1;
    int lineGap_ = 4;
    int rubySize_ = 10;
    int RenderBuffer(const MessageBuffer& buffer, CDirectDrawSurface& surface, int offsetX,
                     int offsetY, int read, int clearFirst, bool backlog);
    // Draws glyph k's character, icon and ruby; `backlog` takes positions from the origin.
    void RenderGlyph(const MessageBuffer& buffer, int k, CDirectDrawSurface& surface, int offsetX,
                     int offsetY, bool read, bool backlog);
    void DrawIcon(const GlyphItem& glyph, CDirectDrawSurface& surface, int x, int y);

    CTextRenderer* renderer_ = nullptr;
    PictureLoader loadPicture_;
    std::array<char, 260> face_{};
    int readColorOn_ = 1;
    std::array<IconEntry, kMaxIcons> icons_{};
    int iconCount_ = 0;
};
