/*
 * Keeps a list of zoom windows that copy part of the composed scene onto the target. SetServices
 * has to come before Create, which hands the services to each window's surface; DrawZooms then
 * draws and steps the tweens, and Release resets the surfaces before emptying the list.
 */
#include "scene/scene_zooms.h"

#include <algorithm>

#include "game/debug_viewers.h"
#include "scene/object_surface.h"

namespace {

void StepPair(Tween2& tween, int& x, int& y) {
    // The tween works on a pair, so x and y are copied in and written back only when StepTween2
    // answers true.
    IntPair value{x, y};
    if (StepTween2(tween, value)) {
        x = value.x;
        y = value.y;
    }
}

}  // namespace

CSceneZooms::CSceneZooms() = default;
CSceneZooms::~CSceneZooms() = default;

void CSceneZooms::Create(int count) {
    // Resets the old surfaces first, so a repeated call starts from fresh windows.
    Release();
    zooms_.resize(static_cast<size_t>(std::clamp(count, 0, kMaxZooms)));
    for (ZoomObject& zoom : zooms_) {
        control_.CreateLayerSurface(&zoom, services_);
        control_.SetLayerRect(&zoom, 580, 430, 200, 150);
        control_.SetLayerSource(&zoom, 0, 0, 1024, 768);
        if (services_ && services_->surfaceViewer)
            services_->surfaceViewer->AddObject(zoom.surface.get());
    }
}

void CSceneZooms::Release() {
    for (ZoomObject& zoom : zooms_) {
        if (zoom.surface)
            zoom.surface->Reset();
    }
    zooms_.clear();
}

ZoomObject* CSceneZooms::Get(int n) {
    return n >= 0 && n < Count() ? &zooms_[n] : nullptr;
}

void CSceneZooms::DrawZooms(CDirectDrawSurface& target, CDirectDrawSurface& scene) {
    for (ZoomObject& zoom : zooms_) {
        control_.ApplyLayerImage(&zoom, scene);
        control_.DrawLayer(&zoom, target);
        // Positions first, then the sizes.
        StepPair(zoom.dstPos, zoom.dst.x, zoom.dst.y);
        StepPair(zoom.srcPos, zoom.src.x, zoom.src.y);
        StepPair(zoom.dstSize, zoom.dst.w, zoom.dst.h);
        StepPair(zoom.srcSize, zoom.src.w, zoom.src.h);
        StepTween1(zoom.fade, zoom.alpha);
    }
}
