#pragma once
// The scene's picture layers as the script sees them: the image slots with their z-order, the
// flag that says the composed picture must be rebuilt, and the cinema-scope bars drawn over the
// background.

#include <span>
#include <string_view>
#include <vector>

#include "scene/image_slot.h"
#include "scene/object_control.h"

namespace platform {
class Random;
}

class CSceneSlots {
public:
    static constexpr int kDefaultSlots = 10;
    // Scripts create slots by number; more than this is no scene anyone draws, and a number
    // from a damaged script must not take all memory.
    static constexpr int kMaxSlots = 256;
    static constexpr int kScopeFull = 255;
    static constexpr int kScopeStep = 10;  // growth of the bars a frame while they slide

    CSceneSlots();
    ~CSceneSlots();

    // Where the slots' pictures come from; kept for the slots created from now on.
    void SetServices(const ImageServices* services) { services_ = services; }
    const ImageServices* Services() const { return services_; }

    // A new play or ImageCreate: `count` empty slots (a negative count is 0, a large one
    // kMaxSlots), slot i at z-order i, the bars away.
    void Create(int count);
    void Release();
    int Count() const { return static_cast<int>(slots_.size()); }
    // Slot `n`, null outside 0 .. Count() - 1.
    ImageSlot* Get(int n);
    ImageSlot* AtZ(int z);

    // Sets index[z of slot i] = i.
    void RebuildZOrder();
    // Slot `n` takes z-order `z`; the slot that held it takes n's old place. 0 when the slot
    // already stands there, when there is no such slot, or when z is outside 0 .. Count() - 1.
    int SetSlotZ(int n, int z);
    // z-orders from a saved game, taken only when they are a permutation of 0 .. Count() - 1;
    // else every slot keeps its own. 1 when they were taken.
    int ApplySavedZ(std::span<const int> z);
    // Every slot reset at its own z-order (ImageInit ALL).
    void ResetAll();

    // "左", "右" or "中" (any case): bottom at the screen's foot, centred on 256, 768 or 512.
    // Other names leave x alone.
    void PlaceSlotPreset(ImageSlot& slot, std::string_view name) const;
    // One frame of a shake into `offset` while it runs.
    static void StepShake(ShakeRecord& shake, IntPair& offset, platform::Random& random);

    // The bars shown (on) or hidden; `immediate` puts them at full height (or away) at once
    // instead of sliding.
    void SetScope(bool on, bool immediate);
    // One frame of the slide toward the target.
    void StepScope();
    int ScopeLevel() const { return scopeLevel_; }
    int ScopeTarget() const { return scopeTarget_; }

    const CObjectControl& Control() const { return control_; }

    int sceneChanged = 0;  // the composed picture must be rebuilt

private:
    const ImageServices* services_ = nullptr;
    CObjectControl control_;
    std::vector<ImageSlot> slots_;
    std::vector<int> zIndex_;
    int scopeLevel_ = 0;
    int scopeTarget_ = 0;
};
