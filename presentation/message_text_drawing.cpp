// The message engine's drawing through the text renderer: whole buffers into a text surface,
// plain strings, and the choice of face.

#include <algorithm>

#include "engine/direct_draw_surface.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "presentation/text_renderer.h"

namespace {

using namespace message;

// Message text is drawn heavy: the thin strokes of a light weight vanish in the smoothing.
constexpr int kMessageWeight = 10;
// Zoom is counted in 1024ths, so 1024 draws a picture at its own size and 512 at half.
constexpr int kFullZoom = 1024;

}  // namespace

// The renderer is kept as a plain pointer, so it must outlive its use here. Null is accepted:
// drawing then returns 0 and the face lookups fall back.
void CMessageText::Attach(CTextRenderer* renderer, PictureLoader loadPicture) {
    renderer_ = renderer;
    loadPicture_ = std::move(loadPicture);
}

// Only stores the name; the renderer receives it at the next RenderBuffer or DrawString.
int CMessageText::SetFace(std::string_view name) {
    platform::CopyBounded(face_, name);
    return 1;
}

std::string_view CMessageText::GetFace() const {
    return platform::FieldText(face_);
}

// Returns 0 both for the first face and for a name that is not found, so a caller cannot tell the
// two apart.
int CMessageText::FindFace(std::string_view name) const {
    if (!renderer_)
        return 0;
    for (int i = 0; i < renderer_->GetHorizontalFaceCount(); ++i) {
        if (platform::FieldText(renderer_->GetHorizontalFace(i).faceName) == name)
            return i;
    }
    return 0;
}

// An index outside the chosen list leaves the current face as it is, and the result is 1 either
// way.
int CMessageText::SetFaceByIndex(int n, int vertical) {
    if (!renderer_ || n < 0)
        return 1;
    if (vertical != 0) {
        if (n < renderer_->GetVerticalFaceCount())
            SetFace(platform::FieldText(renderer_->GetVerticalFace(n).faceName));
    } else if (n < renderer_->GetHorizontalFaceCount()) {
        SetFace(platform::FieldText(renderer_->GetHorizontalFace(n).faceName));
    }
    return 1;
}

// The index comes from the horizontal list but is applied to the vertical one when vertical_ is
// set, so this relies on both lists having the same order. An unknown name selects face 0.
int CMessageText::SetFaceByName(std::string_view name) {
    return SetFaceByIndex(FindFace(name), vertical_);
}

int CMessageText::RenderGlyphs(const MessageBuffer& buffer, CDirectDrawSurface& surface,
                               int offsetX, int offsetY, int read, int clearFirst) {
    return RenderBuffer(buffer, surface, offsetX, offsetY, read, clearFirst, false);
}

int CMessageText::RenderBacklogEntry(const MessageBuffer& buffer, CDirectDrawSurface& surface,
                                     int offsetX, int offsetY, int read, int clearFirst) {
    return RenderBuffer(buffer, surface, offsetX, offsetY, read, clearFirst, true);
}

int CMessageText::RenderBuffer(const MessageBuffer& buffer, CDirectDrawSurface& surface,
                               int offsetX, int offsetY, int read, int clearFirst, bool backlog) {
    if (!surface.GetDDSurface() || !renderer_)
        return 0;
    // Only the exact value 1 clears; any other value draws over what the surface already holds.
    if (clearFirst == 1)
        ClearSurface(surface);
    // Weight, style and face are set once for the whole buffer; RenderGlyph changes only position,
    // colour and size.
    renderer_->SetWeight(kMessageWeight);
    renderer_->SetStyle(style_);
    renderer_->SetFace(GetFace());
    const bool readColour = read != 0 && readColorOn_ != 0;
    // The stored count is held to the array's bounds, so a negative one draws nothing.
    const int count = std::clamp(buffer.glyphCount, 0, kMaxGlyphs);
    for (int k = 0; k < count; ++k)
        RenderGlyph(buffer, k, surface, offsetX, offsetY, readColour, backlog);
    return 1;
}

void CMessageText::RenderGlyph(const MessageBuffer& buffer, int k, CDirectDrawSurface& surface,
                               int offsetX, int offsetY, bool read, bool backlog) {
    const GlyphItem& glyph = buffer.glyphs[k];
    // A break returns before the ruby loop too, so ruby whose first glyph is a break is not drawn.
    if (glyph.kind == kBreak)
        return;
    // A backlog entry is placed relative to the offset alone, so the window origin is taken out:
    // with originX_ 100 and offsetX 20 the shift is -80.
    const int shiftX = backlog ? offsetX - originX_ : offsetX;
    const int shiftY = backlog ? offsetY - originY_ : offsetY;
    const TextPoint at = GlyphPos(buffer, k);
    const std::array<uint8_t, 3>& colour = read ? readColor_ : glyph.color;
    renderer_->SetPos(at.x + shiftX, at.y + shiftY);
    renderer_->SetColor(colour[0], colour[1], colour[2]);
    // Must be set for each glyph, because the ruby loop below leaves the renderer at rubySize_.
    renderer_->SetCharSize(message::GlyphAdvance(glyph), glyph.size);
    if (glyph.kind == kIcon) {
        DrawIcon(glyph, surface, at.x + shiftX, at.y + shiftY);
    } else {
        renderer_->DrawText(surface, message::GlyphText(glyph));
    }
    for (int r = 0; r < std::clamp(buffer.rubyCount, 0, kMaxRuby); ++r) {
        const RubyEntry& ruby = buffer.ruby[r];
        // Ruby is drawn together with the glyph it starts on, and takes that glyph's colour.
        if (ruby.first != k)
            continue;
        renderer_->SetCharSize(rubySize_, rubySize_);
        const std::string_view text = platform::FieldText(ruby.text);
        for (size_t j = 0; j < text.size();) {
            const size_t bytes = platform::CharLength(text, j);
            // j is a byte offset into the ruby text, not a character count; it grows by 2 after a
            // two-byte character.
            const TextPoint rubyAt = backlog ? RubyPosBacklog(buffer, r, static_cast<int>(j))
                                             : RubyPos(buffer, r, static_cast<int>(j));
            renderer_->SetPos(rubyAt.x + shiftX, rubyAt.y + shiftY);
            renderer_->SetColor(colour[0], colour[1], colour[2]);
            renderer_->DrawText(surface, text.substr(j, bytes));
            j += bytes;
        }
    }
}

void CMessageText::DrawIcon(const GlyphItem& glyph, CDirectDrawSurface& surface, int x, int y) {
    if (glyph.icon < 0 || glyph.icon >= iconCount_ || !loadPicture_)
        return;
    CDirectDrawSurface picture;
    if (!loadPicture_(platform::FieldText(icons_[glyph.icon].file), picture))
        return;
    // A picture that did not load has no width: nothing to scale, nothing drawn.
    const int width = picture.GetWidth();
    // The width decides the zoom: an advance of 24 and a picture 48 wide give 24 * 1024 / 48 =
    // 512, half size.
    if (width > 0)
        surface.ZoomAlphaBlt(x, y, picture, message::GlyphAdvance(glyph) * kFullZoom / width);
    picture.Release();
}

int CMessageText::DrawString(std::string_view text, CDirectDrawSurface& surface, int x, int y,
                             int size, int red, int green, int blue) {
    if (!surface.GetDDSurface() || !renderer_)
        return 0;
    renderer_->SetStyle(style_);
    renderer_->SetFace(GetFace());
    int along = 0;
    int line = 0;
    for (size_t p = 0; p < text.size();) {
        const uint8_t lead = static_cast<uint8_t>(text[p]);
        // A zero byte ends the text even when the view is longer.
        if (lead == 0)
            break;
        if (lead == '\r') {
            along = 0;
            line += size;
            // Skips the byte after the carriage return as well, so line ends must be the pair
            // "\r\n".
            p += 2;
            continue;
        }
        const size_t bytes = platform::CharLength(text, p);
        renderer_->SetColor(red, green, blue);
        renderer_->SetCharSize(size, size);
        if (vertical_ == 1) {
            // In vertical text y counts from the right edge and x runs downwards. With width 1024,
            // y 10 and size 24 the first column stands at 990 and the next at 966.
            renderer_->SetPos(surface.GetWidth() - line - y - size, x + along);
        } else {
            renderer_->SetPos(x + along, y + line);
        }
        renderer_->DrawText(surface, text.substr(p, bytes));
        // Two-byte characters take a full cell and the others half: 24 and 12 at size 24.
        along += bytes == 2 ? size : size / 2;
        p += bytes;
    }
    return 1;
}

// Uses the engine's current size and colour, not those stored with a buffer's glyphs.
int CMessageText::DrawPlain(std::string_view text, CDirectDrawSurface& surface, int x, int y) {
    return DrawString(text, surface, x, y, size_, color_[0], color_[1], color_[2]);
}

int CMessageText::DrawPlainSized(std::string_view text, CDirectDrawSurface& surface, int x, int y,
                                 int size) {
    return DrawString(text, surface, x, y, size, color_[0], color_[1], color_[2]);
}
