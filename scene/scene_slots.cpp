/*
 * Keeps the image slots in a vector and, beside it, an index from z-order to slot number. The z
 * stored in each slot is the source and zIndex_ is derived from it, so the methods that change z
 * finish with RebuildZOrder. Create has to run before slots can be fetched, and it discards the
 * earlier ones. Shakes and the scope bars advance one step per call and hold their progress in the
 * ShakeRecord and in scopeLevel_.
 */
#include "scene/scene_slots.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/debug_viewers.h"
#include "platform/random.h"
#include "platform/text.h"
#include "scene/object_surface.h"
#include "velmora_scene/scene_texts.h"

namespace {

constexpr int kScreenHeight = 768;

}  // namespace

CSceneSlots::CSceneSlots() = default;
CSceneSlots::~CSceneSlots() = default;

// Pointers obtained earlier from Get or AtZ do not survive this call, because the old slots are
// destroyed.
void CSceneSlots::Create(int count) {
    Release();
    count = std::clamp(count, 0, kMaxSlots);
    slots_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        slots_[i].surface = std::make_unique<CObjectSurface>(services_);
        slots_[i].z = i;
        if (services_ && services_->surfaceViewer)
            services_->surfaceViewer->AddObject(slots_[i].surface.get());
    }
    RebuildZOrder();
    scopeLevel_ = 0;
    scopeTarget_ = 0;
    sceneChanged = 0;
}

void CSceneSlots::Release() {
    // Each slot is reset through the control while it still exists; the index is then emptied
    // together with the slots so it cannot name one that is gone.
    for (ImageSlot& slot : slots_)
        control_.Reset(&slot);
    slots_.clear();
    zIndex_.clear();
}

ImageSlot* CSceneSlots::Get(int n) {
    return n >= 0 && n < Count() ? &slots_[n] : nullptr;
}

ImageSlot* CSceneSlots::AtZ(int z) {
    if (z < 0 || z >= Count())
        return nullptr;
    return Get(static_cast<size_t>(z) < zIndex_.size() ? zIndex_[z] : z);
}

void CSceneSlots::RebuildZOrder() {
    zIndex_.assign(slots_.size(), 0);
    for (int i = 0; i < Count(); ++i) {
        // Every z is kept inside the slots, so the index is always a permutation.
        const int z = slots_[i].z;
        if (z >= 0 && z < Count())
            zIndex_[z] = i;
    }
}

int CSceneSlots::SetSlotZ(int n, int z) {
    ImageSlot* slot = Get(n);
    if (!slot || z < 0 || z >= Count() || slot->z == z)
        return 0;
    // Swapping with the current holder keeps the z values unique. With three slots at z 0, 1, 2,
    // moving slot 0 to z 2 gives slot 2 z 0, and the index becomes 2, 1, 0.
    for (ImageSlot& other : slots_) {
        if (&other != slot && other.z == z) {
            other.z = slot->z;
            break;
        }
    }
    slot->z = z;
    RebuildZOrder();
    return 1;
}

int CSceneSlots::ApplySavedZ(std::span<const int> z) {
    std::vector<bool> seen(slots_.size(), false);
    bool permutation = z.size() == slots_.size();
    for (size_t i = 0; permutation && i < z.size(); ++i) {
        // The range tests come before seen is indexed. For three slots, 1, 0, 2 is accepted, while
        // 1, 1, 2 stops at the second entry.
        permutation = z[i] >= 0 && z[i] < Count() && !seen[z[i]];
        if (permutation)
            seen[z[i]] = true;
    }
    // A rejected order puts slot i at z i, whatever z it had before.
    for (int i = 0; i < Count(); ++i)
        slots_[i].z = permutation ? z[i] : i;
    RebuildZOrder();
    return permutation ? 1 : 0;
}

void CSceneSlots::ResetAll() {
    for (int i = 0; i < Count(); ++i) {
        control_.Reset(&slots_[i]);
        control_.SetSlotNumber(slots_[i], i);
    }
    RebuildZOrder();
}

void CSceneSlots::PlaceSlotPreset(ImageSlot& slot, std::string_view name) const {
    if (!slot.surface)
        return;
    CDirectDrawSurface& picture = slot.surface->GetImage();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // A picture 400 wide and 600 high gets y 168 and, on the left, x 56. One taller than the
    // screen gets a negative y, so its top is cut rather than its foot.
    slot.y = kScreenHeight - h;
    if (platform::EqualsNoCase(name, scene_texts::kPlaceLeft))
        slot.x = 256 - w / 2;
    else if (platform::EqualsNoCase(name, scene_texts::kPlaceRight))
        slot.x = 768 - w / 2;
    else if (platform::EqualsNoCase(name, scene_texts::kPlaceCentre))
        slot.x = 512 - w / 2;
}

void CSceneSlots::StepShake(ShakeRecord& shake, IntPair& offset, platform::Random& random) {
    if (!shake.active)
        return;
    if (shake.mode == ShakeRecord::kRandom) {
        offset = {};
        // Even frames stay at zero offset and odd ones are displaced, so the picture jumps out and
        // back.
        if (shake.frame % 2 != 0) {
            const auto axis = [&random](int amplitude, int& value) {
                if (amplitude <= 0)
                    return;
                // The remainder is below the amplitude, so the distance is at least 1: amplitude 4
                // gives 1 to 4 before the sign is drawn.
                int v = amplitude - random.Next() % amplitude;
                if (random.Next() % 2 == 0)
                    v = -v;
                value = v;
            };
            axis(shake.amplitudeX, offset.x);
            axis(shake.amplitudeY, offset.y);
        }
    } else if (shake.mode == ShakeRecord::kSine) {
        offset.x = static_cast<int>(std::sin(shake.phaseX) * shake.amplitudeX);
        offset.y = static_cast<int>(std::sin(shake.phaseY) * shake.amplitudeY);
        shake.phaseX += shake.phaseStepX;
        shake.phaseY += shake.phaseStepY;
    }
    // Tested after the offset is computed, so the end position overrides the last displacement.
    // Counting from frame 0 with frames at 3, three calls shake and the fourth settles the
    // picture.
    if (shake.frame >= shake.frames) {
        offset = {shake.endX, shake.endY};
        shake.active = 0;
    }
    ++shake.frame;
}

void CSceneSlots::SetScope(bool on, bool immediate) {
    scopeTarget_ = on ? 1 : 0;
    if (immediate)
        scopeLevel_ = on ? kScopeFull : 0;
}

// The clamps absorb the uneven last step: from 0, 25 calls reach 250 and the 26th stops at 255;
// the way back also takes 26.
void CSceneSlots::StepScope() {
    if (scopeTarget_ == 1)
        scopeLevel_ = std::min(scopeLevel_ + kScopeStep, kScopeFull);
    else
        scopeLevel_ = std::max(scopeLevel_ - kScopeStep, 0);
}
