#pragma once
// CTextRenderer: the one text renderer of the game. It keeps the font state (face, weight,
// angle, colour, character cell, position, style) and the lists of installed Japanese faces,
// and draws Shift-JIS strings one character at a time: DrawText into a surface and its alpha
// plane (every message, name and backlog entry), DrawTextOpaque into a surface's colour pixels.
// Characters stand on a fixed advance (the cell width, half of it for a one-byte character);
// each is rasterised once by the platform's fonts and its look kept, so drawing it again is a
// lookup and one pass of its glyph writer.
//
// Styles: 0 plain, 2 smoothed (rendered at twice the size, reduced by coverage), 3 outlined,
// 4 outlined and smoothed; 1 and 5 are accepted and draw nothing. Message text is style 2.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pixel_format.h"
#include "engine/wnd_receiver.h"
#include "presentation/glyph_looks.h"

class CDirectDrawSurface;
struct SurfaceView;
struct Rect;
namespace platform {
struct GlyphMask;
}  // namespace platform

// One installed face as the face lists hold it: the fields of the system's logical-font record.
struct LogFont {
    int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::array<char, 32> faceName{};  // CP932, terminated
};

class CTextRenderer {
public:
    static constexpr const char* kClassName = "CTextRenderer";
    static constexpr int kTrueTypeFontType = 4;
    static constexpr uint8_t kShiftJisCharset = 128;
    static constexpr int kMaxChars = 1024;     // a longer string stops here
    static constexpr int kMaxFaceBytes = 259;  // of a face name
    // Below this cell height DrawText draws every style plain: smoothing blurs small text.
    static constexpr int kSmallestSmoothHeight = 13;

    // Before Init there are no faces and no fonts: drawing draws nothing.
    CTextRenderer() = default;

    // Lists the installed faces (once), takes the platform's fonts and sets the defaults: face
    // "ＭＳ ゴシック", colour white, weight 400, angle 0, position (0, 0), cell 20 x 20, style 0.
    // With no Japanese face installed it says so in the log, once; characters then draw nothing.
    int Init(WindowHandle window);

    // Each clamped to 0..255.
    int SetColor(int red, int green, int blue);
    // Negative sizes become 0.
    int SetCharSize(int width, int height);
    int SetPos(int x, int y);
    // Weight n x 100, n clamped to 0..10.
    int SetWeight(int n);
    // Escapement in tenths of a degree; 270 is vertical writing.
    int SetAngle(int degrees);
    // 0 and no change outside 0..5.
    int SetStyle(int style);
    // Names longer than kMaxFaceBytes are cut at a character boundary.
    int SetFace(std::string_view name);

    // Takes one enumerated face: TrueType faces of the Shift-JIS character set only, a name
    // beginning with an at sign into the vertical list, any other into the horizontal list, each
    // list in the order of enumeration. Always 1, so that enumeration goes on.
    int EnumFontProc(const LogFont& font, int fontType);

    // Draws `text` from the position on; false, drawing nothing, when the first cell does not
    // lie strictly inside the surface. Cells of 12 pixels or less draw plain.
    bool DrawText(CDirectDrawSurface& surface, std::string_view text);
    // Draws into the colour pixels only; no bounds test and no small-size rule. Always true.
    bool DrawTextOpaque(CDirectDrawSurface& surface, std::string_view text);

    const std::string& GetFace() const { return face_; }
    int GetWeight() const { return weight_; }
    int GetEscapement() const { return escapement_; }
    pixel::Rgb GetColor() const { return colour_; }
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetCharWidth() const { return cellWidth_; }
    int GetCharHeight() const { return cellHeight_; }
    int GetStyle() const { return style_; }

    // The face lists, read by the message text engine; entry n of the vertical list is the
    // vertical twin of entry n of the horizontal list.
    int GetHorizontalFaceCount() const { return static_cast<int>(horizontalFaces_.size()); }
    int GetVerticalFaceCount() const { return static_cast<int>(verticalFaces_.size()); }
    const LogFont& GetHorizontalFace(int n) const { return horizontalFaces_[n]; }
    const LogFont& GetVerticalFace(int n) const { return verticalFaces_[n]; }

private:
    // One character of a string and the left edge of its cell.
    struct CharCell {
        uint16_t code = 0;
        int x = 0;
    };
    // Splits the string at CP932 character boundaries, each character on the fixed advance.
    std::vector<CharCell> Split(std::string_view text) const;
    // The look of one character at the cell's height, and its mask at twice the height; null
    // before Init or when the height draws nothing.
    const text::PlainLook* PlainLookOf(uint16_t code);
    const platform::GlyphMask* DoubledMaskOf(uint16_t code);
    // The part of a cell its writer draws: twice the cell's width, the cell's height.
    Rect GlyphBox() const;
    // Runs write(view) on the surface's pixels; nothing when the surface gives none.
    template <class Write>
    void WithPixels(CDirectDrawSurface& surface, Write&& write);
    void DrawCell(const SurfaceView& view, int style, const CharCell& cell);
    void DrawCellOpaque(const SurfaceView& view, const CharCell& cell);

    text::LookCache looks_;
    std::string face_;
    int weight_ = 400;
    int escapement_ = 0;
    pixel::Rgb colour_{255, 255, 255};
    int x_ = 0, y_ = 0;
    int cellWidth_ = 20, cellHeight_ = 20;
    int style_ = 0;
    std::vector<LogFont> horizontalFaces_;
    std::vector<LogFont> verticalFaces_;
    // Set by Init; the fonts are the backend's, asked for at each character, since a backend
    // replaced (as tests do) takes its fonts with it.
    bool facesListed_ = false;
};
