/*
 * Applies each request either to plain fields of the given record or to the picture object that
 * the record owns. Loading resets a slot, so a caller loads first and then places, tints and shows
 * it. An overlay change rebuilds the composed copy at once, and Draw then picks between animation,
 * composed copy and plain picture. A zoom window needs its surface and both rectangles before
 * ApplyLayerImage fills it from the scene; DrawLayer then copies that picture to the target.
 */
#include "scene/object_control.h"

#include "engine/blit/blitters.h"
#include "engine/direct_draw_surface.h"
#include "scene/object_surface.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

}  // namespace

// Destroying or moving a record may delete its surface, which needs the complete CObjectSurface
// type, so these members are defined here, where that class is included.
ImageSlot::ImageSlot() = default;
ImageSlot::~ImageSlot() = default;
ImageSlot::ImageSlot(ImageSlot&&) noexcept = default;
ImageSlot& ImageSlot::operator=(ImageSlot&&) noexcept = default;
ZoomObject::ZoomObject() = default;
ZoomObject::~ZoomObject() = default;
ZoomObject::ZoomObject(ZoomObject&&) noexcept = default;
ZoomObject& ZoomObject::operator=(ZoomObject&&) noexcept = default;

CObjectSurface* CObjectControl::GetSurface(ImageSlot* slot) const {
    return slot ? slot->surface.get() : nullptr;
}

// Shake, fade and z are left as they were. The slot ends up hidden, so it needs SetVisible or a
// running fade before Draw shows it.
int CObjectControl::Reset(ImageSlot* slot) const {
    if (!slot)
        return 0;
    if (slot->surface)
        slot->surface->Reset();
    slot->used = 0;
    slot->visible = 0;
    slot->kind = ImageSlot::kPicture;
    slot->x = slot->y = 0;
    slot->composition.strength = 0;
    slot->composition.red = slot->composition.green = slot->composition.blue = 0;
    CObjectSurface::ClearOverlayInfo(slot->composition);
    // The surface was emptied above, so there is no picture to compose and `composed` ends at 0
    // whatever the block still holds.
    ApplyComposition(slot, slot->composition);
    return 1;
}

// The answer is 1 even when the picture cannot be found: the slot then counts as used with an
// empty surface. Position and tint set before the call are lost to the Reset.
int CObjectControl::LoadImage(ImageSlot* slot, std::string_view name) const {
    if (!slot || !slot->surface)
        return 0;
    Reset(slot);
    slot->surface->LoadImage(name);
    slot->used = 1;
    slot->composed = 0;
    return 1;
}

// Reset leaves the kind at kPicture, so the frames are drawn only after SetDrawMode has set
// kAnimation.
int CObjectControl::LoadAnimation(ImageSlot* slot, std::string_view name) const {
    if (!slot || !slot->surface)
        return 0;
    Reset(slot);
    slot->surface->LoadAnimation(name);
    slot->used = 1;
    return 1;
}

int CObjectControl::SetVisible(ImageSlot* slot, int on) const {
    if (!slot)
        return 0;
    slot->visible = on;
    return 1;
}

int CObjectControl::SetPos(ImageSlot* slot, int x, int y) const {
    if (!slot)
        return 0;
    slot->x = x;
    slot->y = y;
    return 1;
}

int CObjectControl::SetDrawMode(ImageSlot* slot, int kind) const {
    if (!slot)
        return 0;
    slot->kind = kind;
    return 1;
}

int CObjectControl::SetZoom(ImageSlot* slot, int percent) const {
    if (!slot || !slot->surface)
        return 0;
    slot->surface->SetZoom(percent);
    return 1;
}

// The zoom lives in the surface, not in the slot, so a slot without a surface answers 0 rather
// than 100.
int CObjectControl::GetZoom(ImageSlot* slot) const {
    return slot && slot->surface ? slot->surface->GetZoom() : 0;
}

// The casts keep the low 8 bits, so 256 becomes 0 and -1 becomes 255. The new tint shows only
// after the next ApplyComposition, because the composed copy is not rebuilt here.
int CObjectControl::SetTint(ImageSlot* slot, int red, int green, int blue, int strength) const {
    if (!slot)
        return 0;
    slot->composition.red = static_cast<uint8_t>(red);
    slot->composition.green = static_cast<uint8_t>(green);
    slot->composition.blue = static_cast<uint8_t>(blue);
    slot->composition.strength = static_cast<uint8_t>(strength);
    return 1;
}

int CObjectControl::SetOverlay(ImageSlot* slot, std::string_view name, int x, int y) const {
    if (!slot)
        return 0;
    CObjectSurface::SetOverlayInfo(slot->composition, name, x, y);
    ApplyComposition(slot, slot->composition);
    return 1;
}

int CObjectControl::ClearOverlay(ImageSlot* slot) const {
    if (!slot)
        return 0;
    CObjectSurface::ClearOverlayInfo(slot->composition);
    ApplyComposition(slot, slot->composition);
    return 1;
}

// The block is used but not stored in the slot. InitComposition(1) makes entry 0 alone, so another
// index fails in Compose and leaves the slot plain; Draw also asks for entry 0.
int CObjectControl::ApplyComposition(ImageSlot* slot, const CompositionBlock& block,
                                     int index) const {
    if (!slot || !slot->surface)
        return 0;
    CObjectSurface& surface = *slot->surface;
    if (block.IsEmpty()) {
        slot->composed = 0;
        surface.ClearComposition();
        return 0;
    }
    surface.InitComposition(1);
    // Nothing to compose (a frame animation, a slot never loaded): the slot stays plain.
    slot->composed = surface.Compose(index, block) ? 1 : 0;
    return slot->composed;
}

int CObjectControl::StartCellAnime(ImageSlot* slot, std::string_view file, int x, int y) const {
    if (!slot || !slot->surface)
        return 0;
    slot->surface->StartCellAnime(file, x, y);
    return 1;
}

int CObjectControl::StopCellAnime(ImageSlot* slot) const {
    if (!slot || !slot->surface)
        return 0;
    slot->surface->StopCellAnime();
    return 1;
}

int CObjectControl::Draw(ImageSlot* slot, CDirectDrawSurface& target) const {
    if (!slot || !slot->surface)
        return 0;
    // A running fade draws the slot even while it is hidden. Outside a fade the stored alpha is
    // ignored, so a value left from an earlier fade has no effect.
    const bool fading = slot->fade.active != 0;
    if (!slot->visible && !fading)
        return 1;
    const int alpha = fading ? slot->alpha : 255;
    const int x = slot->x + slot->shakeX, y = slot->y + slot->shakeY;
    CObjectSurface& surface = *slot->surface;
    // The kind is tested before `composed` because an animation has its own pictures and never
    // uses the composed copy.
    if (slot->kind == ImageSlot::kAnimation)
        surface.DrawAnimFrame(target, x, y, alpha);
    else if (slot->composed == 1)
        surface.DrawComposedFrame(target, x, y, 0, alpha);
    else
        surface.DrawPlain(target, x, y, alpha);
    return 1;
}

int CObjectControl::DrawCellAnime(ImageSlot* slot, CDirectDrawSurface& target) const {
    if (!slot || !slot->surface)
        return 0;
    slot->surface->DrawCellAnime(target, slot->x + slot->shakeX, slot->y + slot->shakeY);
    return 1;
}

int CObjectControl::InitLayer(ZoomObject* zoom) const {
    if (!zoom)
        return 0;
    zoom->composition = CompositionBlock{};
    zoom->dst = Rect{};
    zoom->src = Rect{};
    zoom->used = 1;
    zoom->visible = 0;
    zoom->flag = 0;
    return 1;
}

int CObjectControl::CreateLayerSurface(ZoomObject* zoom, const ImageServices* services) const {
    if (!zoom)
        return 0;
    if (!zoom->surface)
        zoom->surface = std::make_unique<CObjectSurface>(services);
    // CreateBlank empties an existing surface first, so a window set up again keeps its surface
    // object but not its old pixels. `services` matters only when the object is first made.
    zoom->surface->CreateBlank(kScreenWidth, kScreenHeight);
    return InitLayer(zoom);
}

int CObjectControl::SetVisible(ZoomObject* zoom, int on) const {
    if (!zoom)
        return 0;
    zoom->visible = on;
    return 1;
}

int CObjectControl::SetLayerRect(ZoomObject* zoom, int x, int y, int w, int h) const {
    if (!zoom)
        return 0;
    zoom->dst = Rect{x, y, w, h};
    return 1;
}

int CObjectControl::SetLayerSource(ZoomObject* zoom, int x, int y, int w, int h) const {
    if (!zoom)
        return 0;
    zoom->src = Rect{x, y, w, h};
    return 1;
}

// The stretch overwrites the window area on each call, so inversion and tint start from fresh
// scene pixels and do not pile up. The tint comes after the inversion and so keeps its own colour.
// A 256 x 192 source with a 512 x 384 destination is shown at double size.
int CObjectControl::ApplyLayerImage(ZoomObject* zoom, CDirectDrawSurface& scene) const {
    if (!zoom || !zoom->surface || !zoom->used || !zoom->visible)
        return 0;
    CDirectDrawSurface& picture = zoom->surface->GetImage();
    picture.StretchBlt(0, 0, zoom->dst.w, zoom->dst.h, scene, zoom->src.x, zoom->src.y, zoom->src.w,
                       zoom->src.h);
    if (zoom->composition.negaposi == 1)
        picture.Invert();
    if (zoom->composition.HasTint()) {
        picture.FillAlpha(zoom->composition.strength, zoom->composition.red,
                          zoom->composition.green, zoom->composition.blue);
    }
    return 1;
}

// The picture was already scaled by ApplyLayerImage and sits at its own (0, 0), so this is a copy
// at equal size. A fade takes precedence over the used and visible flags.
int CObjectControl::DrawLayer(ZoomObject* zoom, CDirectDrawSurface& target) const {
    if (!zoom || !zoom->surface)
        return 0;
    CDirectDrawSurface& picture = zoom->surface->GetImage();
    if (zoom->fade.active) {
        target.BitBltAlpha(zoom->dst.x, zoom->dst.y, zoom->dst.w, zoom->dst.h, picture, 0, 0,
                           zoom->alpha);
    } else if (zoom->used && zoom->visible) {
        target.BitBlt(zoom->dst.x, zoom->dst.y, zoom->dst.w, zoom->dst.h, picture, 0, 0,
                      blit::kModeOpaque);
    }
    return 1;
}
