#pragma once
// Two effects that belong to the roster but that no scene, command or screen starts: the
// emitter-driven effect generator and the snow effect with its own private task list. No game
// file describes their emitters or particles: whoever fills them does it through the calls
// below, and the generator's templates load from sprite animation definitions.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "engine/matrix4.h"
#include "engine/task.h"
#include "engine/task_manager.h"
#include "engine/vector3.h"
#include "game/file_source.h"
#include "game/picture_source.h"
#include "game/screen_task.h"
#include "game/sprite_anime.h"
#include "presentation/particle_motion.h"
#include "presentation/weather.h"

// Where and how often an emitter makes objects, and how they set off.
struct EffectEmitter {
    static constexpr int kPeriodic = 0;  // `amount` objects every `period` frames
    static constexpr int kRandom = 1;    // one object when a draw below `period` is under `amount`

    int active = 0;
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;  // objects appear at a random point of it
    int mode = kPeriodic;
    int counter = 0;
    int period = 0;
    int amount = 0;
    int templateIndex = 0;  // 0 to 9
    int moving = 0;
    int spare = 0;
    double velocity = 0;
    int launch = 0;
    int frictionX = 0, frictionY = 0;
    int direction = 0;  // degrees, -1 for a random one
};

// One of the pictures an emitter can make objects of: an animation and the sheet it shows.
struct EffectTemplate {
    int used = 0;  // 1 once an animation was loaded into it
    uint8_t flags = 0;
    SpriteAnimeState anime;
    CDirectDrawSurface picture;
};

// One emitted object: its template's animation, running on its own, at the object's current
// place. It is in use while its animation runs, so an object whose animation ends is free again.
struct EffectObject {
    SpriteAnimeState anime;
    int x = 0, y = 0;
};

class CEffectObjectManager : public CScreenTask {
public:
    static constexpr int kEmitterCount = 10;
    static constexpr int kTemplateCount = 10;
    static constexpr int kObjectCount = 100;
    // A burst never asks for more objects than there are.
    static constexpr int kMaxBurst = kObjectCount;

    CEffectObjectManager();
    ~CEffectObjectManager() override;

    // Phase 0: each active emitter in order. A periodic one counts the frame and, once its count
    // reaches its period, starts again and emits `amount` objects (at most kMaxBurst); a random
    // one emits one object when a draw modulo its period (none for a period of 0 or less) is
    // below its amount.
    void UpdateEmitters();
    // Phase 1: the objects on the target, while the manager is enabled and has a target.
    void DrawCallback();
    // Each object in use moves one step, takes its new place (truncated) and is drawn there on
    // `target`, its animation advancing.
    void DrawObjects(CDirectDrawSurface* target);

    // One object from `emitter`: 0 for an emitter outside 0 to 9 or whose template is outside
    // 0 to 9. Else 1, also when all objects are in use (nothing is emitted then). The object is
    // the first one not in use from the next free index on; it takes a fresh copy of the
    // template's animation, appears at a random point of the emitter's area (its left or top
    // edge when the area has no width or height) and, when the emitter moves and launches, sets
    // off at the emitter's speed (truncated) in its direction, slowed on the emitter's friction
    // axes.
    int Emit(int emitter);
    // Releases every template's picture and zeroes templates, emitters and objects; the search
    // for a free object starts at 0 again.
    void Clear();

    // Loads the animation definition `file` and its picture into template `index`; 1 when the
    // definition was read (the animation runs only when its picture loaded too), 0 for an index
    // outside 0 to 9 or a definition that cannot be read. A template loaded again drops its
    // old picture first.
    int LoadTemplate(int index, std::string_view file, const game::ArchiveReader& read,
                     const game::PictureLoader& load);
    // The same from the application's data and picture archives.
    int LoadTemplate(int index, std::string_view file);
    // Fills emitter `index` (0 to 9); 0 outside.
    int SetEmitter(int index, const EffectEmitter& emitter);
    void SetEnabled(int enabled) { m_enabled = enabled; }
    void SetTarget(CDirectDrawSurface* target) { m_target = target; }

    const EffectTemplate& GetTemplate(int index) const {
        return templates_[static_cast<size_t>(index)];
    }
    const EffectObject& GetObject(int index) const { return objects_[static_cast<size_t>(index)]; }
    const MotionRecord& GetMotion(int index) const { return motions_[static_cast<size_t>(index)]; }
    int GetNextFree() const { return nextFree_; }

private:
    void ReleaseTemplate(EffectTemplate& effect);

    int m_enabled = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::array<EffectTemplate, kTemplateCount> templates_{};
    std::array<EffectObject, kObjectCount> objects_{};
    std::array<MotionRecord, kObjectCount> motions_{};
    std::array<EffectEmitter, kEmitterCount> emitters_{};
    int nextFree_ = 0;
    CSpriteAnime anime_;
    CSinTable sin_;
};

// Steps its own particle list on a 32 ms clock under a view transform; no particle is ever
// added by the game. The particles' flag word is their suspended flag: releasing a particle sets
// it.
class CSnowEffect : public CTask {
public:
    static constexpr uint32_t kStepMs = 32;
    static constexpr uint32_t kParticlePriority = 0x80000000u;

    CSnowEffect();

    // Phase 0, while enabled: the view follows the position and angles; within 32 ms of the
    // last step only the particles' phase 1 runs, else both phases, and then waiting particles
    // are released (below).
    void OnUpdate();
    // The view becomes the identity, translated by the negated position, rotated by the negated
    // angles.
    void UpdateTransform(const CVector3& position, const CVector3& angles);
    static int GetParticleFlag(const CTask& particle) { return particle.GetSuspended(); }

    void SetEnabled(int enabled) { enabled_ = enabled; }
    // The particle list and the release requests, for whoever fills the effect. A release walks
    // the list once and takes particles at kParticlePriority whose flag word is 0, one per
    // waiting request; requests that found no particle wait for the next step.
    CTaskManager& GetParticles() { return particles_; }
    void QueueRelease(int count);
    int GetWaiting() const { return waiting_; }
    const CMatrix4& GetView() const { return view_; }

private:
    void ReleaseWaiting();

    int enabled_ = 1;
    CTaskManager particles_;
    CVector3 position_{0.0f, 0.0f, -2.0f};
    CVector3 angles_;
    CMatrix4 view_;
    uint32_t lastStep_ = 0;
    int waiting_ = 0;
};
