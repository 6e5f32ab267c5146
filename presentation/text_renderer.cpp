/*
 * Draws Shift-JIS text onto surfaces, one character cell at a time. The setters only store the
 * look: face, size, weight, angle, style, colour and position. DrawText and DrawTextOpaque then
 * split the string into placed cells, lock the surface once and, for each cell, fetch a glyph mask
 * from the platform's fonts, have looks_ turn it into the form the style needs and pass that to a
 * glyph writer. Init has to come first, because no glyph is fetched until the faces are listed.
 */
#include "presentation/text_renderer.h"

#include <algorithm>

#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "platform/backend.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "presentation/glyph_writers.h"
#include "velmora_presentation/text_renderer_texts.h"

namespace {

// A writer that draws straight into the target draws the whole glyph, as far as the target
// reaches.
constexpr Rect kWholeGlyph{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
// The 24-bit picture smooths with the smaller kernel, surfaces with the larger.
text::Kernel KernelFor(const SurfaceView& view) {
    return view.format == pixel::kCodeNone ? text::Kernel::k8 : text::Kernel::k16;
}
// The outlined writer through the target's pixels reaches three pixels around the glyph box.
constexpr int kRingReach = 3;
// Bounds both the cell positions and the glyph box's width, well inside the range of an int.
constexpr int64_t kFarOut = 1 << 24;

}  // namespace

// The faces are listed on the first call only; a later call just resets the look to its defaults.
int CTextRenderer::Init(WindowHandle) {
    if (!facesListed_) {
        for (const std::string& name : platform::Active().GetFonts().JapaneseFaces()) {
            // Each face and its vertical twin, so that the two lists line up index for index.
            for (const std::string& listed : {name, "@" + name}) {
                LogFont font;
                font.charSet = kShiftJisCharset;
                platform::CopyBounded(font.faceName, listed);
                EnumFontProc(font, kTrueTypeFontType);
            }
        }
        // Set even when no face was found; PlainLookOf and DoubledMaskOf return null until then.
        facesListed_ = true;
        if (horizontalFaces_.empty())
            g_ErrorLog().Print("%s", text_renderer_texts::kNoJapaneseFace);
    }
    SetFace(text_renderer_texts::kDefaultFace);
    SetColor(255, 255, 255);
    SetWeight(4);
    SetAngle(0);
    SetPos(0, 0);
    SetCharSize(20, 20);
    SetStyle(0);
    return 1;
}

int CTextRenderer::SetColor(int red, int green, int blue) {
    // Out-of-range parts are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
    const auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    colour_ = pixel::Rgb{clamp(red), clamp(green), clamp(blue)};
    return 1;
}

int CTextRenderer::SetCharSize(int width, int height) {
    // Negative sizes become 0, and with a height of 0 neither draw call draws.
    cellWidth_ = std::max(width, 0);
    cellHeight_ = std::max(height, 0);
    return 1;
}

int CTextRenderer::SetPos(int x, int y) {
    x_ = x, y_ = y;
    return 1;
}

int CTextRenderer::SetWeight(int n) {
    // Maps 0 to 10 onto 0 to 1000, so 4 gives 400 and 12 is held at 1000.
    weight_ = std::clamp(n, 0, 10) * 100;
    return 1;
}

int CTextRenderer::SetAngle(int degrees) {
    // Kept in tenths of a degree: 90 becomes 900.
    escapement_ = degrees * 10;
    return 1;
}

// A number outside 0 to 5 is refused and the earlier style stays. Styles 1 and 5 are accepted,
// though DrawCell has no drawing for them.
int CTextRenderer::SetStyle(int style) {
    if (style < 0 || style > 5)
        return 0;
    style_ = style;
    return 1;
}

int CTextRenderer::SetFace(std::string_view name) {
    // A long name is cut between characters, so a two-byte character is never split in half.
    face_.assign(name.substr(0, platform::CutAtCharBoundary(name, kMaxFaceBytes)));
    return 1;
}

int CTextRenderer::EnumFontProc(const LogFont& font, int fontType) {
    // Only TrueType faces with the Shift-JIS character set are kept; a leading '@' marks the
    // vertical ones. Other fonts are passed over, and the result is 1 either way.
    if ((fontType & kTrueTypeFontType) && font.charSet == kShiftJisCharset) {
        (font.faceName[0] == '@' ? verticalFaces_ : horizontalFaces_).push_back(font);
    }
    return 1;
}

// Turns the string into character codes with their x positions. A two-byte character takes a full
// cell and a single byte half of one: from x = 10 with 20-pixel cells, one single-byte and one
// two-byte character land at 10 and 20, and the next would start at 40.
std::vector<CTextRenderer::CharCell> CTextRenderer::Split(std::string_view text) const {
    std::vector<CharCell> cells;
    int64_t x = x_;
    // Cells this far out lie on no surface; stopping there keeps the positions in range.
    for (size_t i = 0; i < text.size() && cells.size() < kMaxChars && x < kFarOut;) {
        const size_t length = platform::CharLength(text, i);
        const auto lead = static_cast<uint8_t>(text[i]);
        // The lead byte goes on top, so the bytes 0x82 0xA0 give the code 0x82A0.
        const uint16_t code =
            length == 2 ? static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(text[i + 1]))
                        : lead;
        cells.push_back(CharCell{code, static_cast<int>(x)});
        x += length == 2 ? cellWidth_ : cellWidth_ >> 1;
        i += length;
    }
    return cells;
}

// Returns null when the faces are not listed yet or the font has no mask for the code; callers
// then skip that cell.
const text::PlainLook* CTextRenderer::PlainLookOf(uint16_t code) {
    if (!facesListed_)
        return nullptr;
    const platform::FontSpec spec{face_, cellHeight_, weight_, escapement_};
    const platform::GlyphMask* mask = platform::Active().GetFonts().Glyph(spec, code);
    return mask ? &looks_.Plain(*mask) : nullptr;
}

const platform::GlyphMask* CTextRenderer::DoubledMaskOf(uint16_t code) {
    // Comparing with half the limit keeps the doubled height within kMaxGlyphHeight and the
    // doubling itself from overflowing.
    if (!facesListed_ || cellHeight_ > platform::kMaxGlyphHeight / 2)
        return nullptr;
    // The mask is asked for at twice the cell height, giving the smoothing finer detail to reduce
    // to the cell's size.
    return platform::Active().GetFonts().Glyph(
        platform::FontSpec{face_, 2 * cellHeight_, weight_, escapement_}, code);
}

Rect CTextRenderer::GlyphBox() const {
    // Twice the cell's width: room for wide and slanted glyphs and for the turned cell.
    return Rect{0, 0, static_cast<int>(std::min<int64_t>(2 * int64_t{cellWidth_}, kFarOut)),
                cellHeight_};
}

// Calls `write` with a view of the locked surface, or not at all if the lock fails. The view is
// valid only during that call, since the surface is unlocked right after it.
template <class Write>
void CTextRenderer::WithPixels(CDirectDrawSurface& surface, Write&& write) {
    uint8_t* pixels = surface.Lock();
    if (!pixels)
        return;
    SurfaceView view;
    view.pixels = pixels;
    view.width = surface.GetWidth();
    view.height = surface.GetHeight();
    view.pitch = surface.GetPitch();
    // The surface's own format: its memory is laid out in it, whatever the display's is.
    view.format = surface.GetPixelFormat();
    // The alpha plane is optional: without one view.alpha stays at its default. Its rows are
    // packed, so its width is also its pitch.
    const CAlphaPlane& alpha = *surface.GetAlphaPlane();
    if (alpha.IsCreated())
        view.alpha =
            PlaneView{alpha.GetData(), alpha.GetWidth(), alpha.GetHeight(), alpha.GetWidth()};
    write(view);
    surface.Unlock();
}

// False means only that the start position does not fit; a style that draws nothing, or a missing
// glyph, still gives true.
bool CTextRenderer::DrawText(CDirectDrawSurface& surface, std::string_view text) {
    const int w = surface.GetWidth(), h = surface.GetHeight();
    // The first cell must lie strictly inside; later cells are clipped by the writers.
    if (x_ < 0 || y_ < 0 || x_ >= w || y_ >= h || int64_t{x_} + cellWidth_ >= w ||
        int64_t{y_} + cellHeight_ >= h) {
        return false;
    }
    // Small text falls back to plain for this call without changing style_, so at such heights
    // even styles 1 and 5 are drawn.
    const int style = cellHeight_ >= kSmallestSmoothHeight ? style_ : 0;
    if (style == 1 || style == 5 || cellHeight_ == 0)
        return true;
    const std::vector<CharCell> cells = Split(text);
    WithPixels(surface, [&](const SurfaceView& view) {
        for (const CharCell& cell : cells)
            DrawCell(view, style, cell);
    });
    return true;
}

void CTextRenderer::DrawCell(const SurfaceView& view, int style, const CharCell& cell) {
    const text::Point at{cell.x, y_};
    const Rect box = GlyphBox();
    if (style == 0) {
        // A missing glyph leaves a gap, and the later cells keep the positions Split gave them.
        if (const text::PlainLook* look = PlainLookOf(cell.code))
            text::WritePlain(view, at, box, *look, colour_);
        return;
    }
    const platform::GlyphMask* mask = DoubledMaskOf(cell.code);
    if (!mask)
        return;
    switch (style) {
        case 2:
            // The 24-bit picture keeps the smaller kernel it always had.
            text::WriteSmooth(view, at, box, looks_.Coverage(*mask, KernelFor(view)), colour_);
            break;
        case 3:
            text::WriteOutlined(view, at, box, looks_.Smooth(*mask), colour_);
            break;
        case 4:
            text::WriteOutlinedSmooth(view, at, box, looks_.Smooth(*mask), colour_);
            break;
        default:
            break;
    }
}

// Unlike DrawText, this neither checks the start position nor falls back to plain for small text,
// so the writers get the position as it is.
bool CTextRenderer::DrawTextOpaque(CDirectDrawSurface& surface, std::string_view text) {
    if (style_ == 1 || style_ == 5 || cellHeight_ == 0)
        return true;
    const std::vector<CharCell> cells = Split(text);
    WithPixels(surface, [&](const SurfaceView& view) {
        for (const CharCell& cell : cells)
            DrawCellOpaque(view, cell);
    });
    return true;
}

void CTextRenderer::DrawCellOpaque(const SurfaceView& view, const CharCell& cell) {
    const text::Point at{cell.x, y_};
    const Rect box = GlyphBox();
    // Both styles start from the mask at the cell's own height, whereas DrawCell takes style 3
    // from the doubled one.
    if (style_ == 0 || style_ == 3) {
        const text::PlainLook* look = PlainLookOf(cell.code);
        if (!look)
            return;
        if (style_ == 0) {
            text::WritePlainOpaque(view, at, kWholeGlyph, *look, colour_);
        } else {
            // Widens the box on all sides to leave room for the outline: a 40 x 20 box becomes 46
            // x 26, starting at (-3, -3).
            const Rect ringBox{-kRingReach, -kRingReach, box.w + 2 * kRingReach,
                               box.h + 2 * kRingReach};
            text::WriteRingedOpaque(view, at, ringBox, *look, colour_);
        }
        return;
    }
    // Styles 2 and 4 are left here, and both work from the doubled mask.
    const platform::GlyphMask* mask = DoubledMaskOf(cell.code);
    if (!mask)
        return;
    if (style_ == 2) {
        // Through the 24-bit picture the mix has eight levels, on surfaces sixteen.
        text::WriteSmoothOpaque(view, at, box, looks_.Smooth(*mask), colour_, KernelFor(view));
    } else if (style_ == 4) {
        text::WriteOutlinedSmoothOpaque(view, at, box, looks_.Smooth(*mask), colour_);
    }
}
