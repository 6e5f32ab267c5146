#pragma once
// The operations on one image slot and one zoom window, for the image commands, the scene's
// composer and saved games. It holds nothing itself: every operation works on the record it is
// given, and a null record changes nothing (the operation answers 0).

#include <string_view>

#include "scene/image_slot.h"

class CDirectDrawSurface;
class CObjectSurface;

class CObjectControl {
public:
    static constexpr const char* kClassName = "CObjectControl";

    CObjectSurface* GetSurface(ImageSlot* slot) const;
    // Empty again at the top left: visible, no effects, zoom 100, no overlay or eye.
    int Reset(ImageSlot* slot) const;
    int LoadImage(ImageSlot* slot, std::string_view name) const;
    int LoadAnimation(ImageSlot* slot, std::string_view name) const;
    int SetVisible(ImageSlot* slot, int on) const;
    int SetPos(ImageSlot* slot, int x, int y) const;
    int SetDrawMode(ImageSlot* slot, int kind) const;
    int SetZoom(ImageSlot* slot, int percent) const;
    int GetZoom(ImageSlot* slot) const;
    void SetSlotNumber(ImageSlot& slot, int z) const { slot.z = z; }
    int SetTint(ImageSlot* slot, int red, int green, int blue, int strength) const;
    int SetOverlay(ImageSlot* slot, std::string_view name, int x, int y) const;
    int ClearOverlay(ImageSlot* slot) const;
    // Builds the slot's composed picture from `block` (the slot draws it from now on); an empty
    // block, or a slot without a picture to compose, draws the plain picture and answers 0.
    int ApplyComposition(ImageSlot* slot, const CompositionBlock& block, int index = 0) const;
    int StartCellAnime(ImageSlot* slot, std::string_view file, int x, int y) const;
    int StopCellAnime(ImageSlot* slot) const;
    // The slot at its place plus its shake, with the fade's alpha while the fade runs.
    int Draw(ImageSlot* slot, CDirectDrawSurface& target) const;
    int DrawCellAnime(ImageSlot* slot, CDirectDrawSurface& target) const;

    // --- Zoom windows ---

    // Cleared: no effects or rectangles, used, hidden.
    int InitLayer(ZoomObject* zoom) const;
    // The same, with a blank 1024 x 768 picture made first.
    int CreateLayerSurface(ZoomObject* zoom, const ImageServices* services) const;
    int SetVisible(ZoomObject* zoom, int on) const;
    int SetLayerRect(ZoomObject* zoom, int x, int y, int w, int h) const;
    int SetLayerSource(ZoomObject* zoom, int x, int y, int w, int h) const;
    // The window's picture from its source rectangle of `scene`, at its destination size.
    int ApplyLayerImage(ZoomObject* zoom, CDirectDrawSurface& scene) const;
    int DrawLayer(ZoomObject* zoom, CDirectDrawSurface& target) const;
};
