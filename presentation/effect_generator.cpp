/*
 * Runs two effects in two phases. In the generator, phase 0 lets emitters claim free slots and
 * phase 1 moves and draws them; an object and its motion record share one index, and a slot is
 * free while its animation is not active. Templates are loaded and emitters set first, since an
 * emission copies its template's animation. The snow effect drives a private task list, at most
 * one full step per 32 ms, and serves queued releases after each full step.
 */
#include "presentation/effect_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/timer_resolution.h"
#include "game/game_app.h"
#include "platform/random.h"
#include "velmora_game/game_texts.h"

namespace {

int Rand() {
    return platform::GlobalRandom().Next();
}

// A random offset within `extent`; an empty extent gives its edge rather than a division by 0.
int RandomWithin(int extent) {
    return extent > 0 ? Rand() % extent : 0;
}

}  // namespace

CEffectObjectManager::CEffectObjectManager() {
    SetClassNames("CEffectObjectManager", game_texts::kLabelEffectObjectManager);
    SetHandler(0, &CEffectObjectManager::UpdateEmitters);
    SetHandler(1, &CEffectObjectManager::DrawCallback);
}

CEffectObjectManager::~CEffectObjectManager() {
    Clear();
}

// Emitting does not look at m_enabled: a disabled manager still fills slots, but nothing moves
// until drawing resumes.
void CEffectObjectManager::UpdateEmitters() {
    for (int e = 0; e < kEmitterCount; ++e) {
        EffectEmitter& emitter = emitters_[static_cast<size_t>(e)];
        if (!emitter.active)
            continue;
        if (emitter.mode == EffectEmitter::kPeriodic) {
            ++emitter.counter;
            // With period 3 and amount 2, two frames only count and the third emits two objects; a
            // period of 1 or less emits every frame.
            if (emitter.counter < emitter.period)
                continue;
            emitter.counter = 0;
            const int burst = std::clamp(emitter.amount, 0, kMaxBurst);
            for (int i = 0; i < burst; ++i)
                Emit(e);
        } else if (emitter.mode == EffectEmitter::kRandom) {
            // The period test comes first so that the remainder never divides by 0. Period 10 and
            // amount 3 emit on remainders 0 to 2.
            if (emitter.period > 0 && Rand() % emitter.period < emitter.amount)
                Emit(e);
        }
    }
}

void CEffectObjectManager::DrawCallback() {
    if (m_enabled && m_target)
        DrawObjects(m_target);
}

void CEffectObjectManager::DrawObjects(CDirectDrawSurface* target) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        EffectObject& object = objects_[i];
        if (!object.anime.active)
            continue;
        MotionRecord& motion = motions_[i];
        // The step comes before the draw, so a new object first shows one step on from its
        // starting point. The motion record keeps the untruncated position.
        CParticleMotion::StepMotion(motion);
        object.x = static_cast<int>(motion.x);
        object.y = static_cast<int>(motion.y);
        anime_.Draw(object.anime, target, object.x, object.y, 1);
    }
}

int CEffectObjectManager::Emit(int e) {
    if (e < 0 || e >= kEmitterCount)
        return 0;
    const EffectEmitter& emitter = emitters_[static_cast<size_t>(e)];
    if (emitter.templateIndex < 0 || emitter.templateIndex >= kTemplateCount)
        return 0;
    int found = -1;
    for (int n = 0; n < kObjectCount && found < 0; ++n) {
        // The search goes round once: from 98 it tries 98, 99, 0, 1 and so on up to 97.
        const int i = (nextFree_ + n) % kObjectCount;
        if (!objects_[static_cast<size_t>(i)].anime.active)
            found = i;
    }
    if (found < 0)
        return 1;

    EffectObject& object = objects_[static_cast<size_t>(found)];
    object.anime = templates_[static_cast<size_t>(emitter.templateIndex)].anime;
    object.anime.active = 1;
    object.x = emitter.areaX + RandomWithin(emitter.areaW);
    object.y = emitter.areaY + RandomWithin(emitter.areaH);
    double vx = 0, vy = 0;
    if (emitter.moving == 1 && emitter.launch == 1) {
        const int direction = emitter.direction == -1 ? Rand() % 360 : emitter.direction;
        // Truncation makes a velocity of 2.9 launch at 2, and one of 0.9 at 0.
        sin_.Polar(direction, std::trunc(emitter.velocity), &vx, &vy);
    }
    MotionRecord& motion = motions_[static_cast<size_t>(found)];
    CParticleMotion::InitMotion(motion, object.x, object.y, vx, vy);
    motion.frictionX = emitter.frictionX;
    motion.frictionY = emitter.frictionY;
    nextFree_ = (found + 1) % kObjectCount;
    return 1;
}

void CEffectObjectManager::Clear() {
    for (EffectTemplate& effect : templates_)
        ReleaseTemplate(effect);
    emitters_.fill(EffectEmitter{});
    objects_.fill(EffectObject{});
    motions_.fill(MotionRecord{});
    nextFree_ = 0;
}

void CEffectObjectManager::ReleaseTemplate(EffectTemplate& effect) {
    anime_.Unload(effect.anime, effect.picture);
    effect.anime = SpriteAnimeState{};
    effect.used = 0;
    effect.flags = 0;
}

int CEffectObjectManager::LoadTemplate(int index, std::string_view file,
                                       const game::ArchiveReader& read,
                                       const game::PictureLoader& load) {
    if (index < 0 || index >= kTemplateCount)
        return 0;
    EffectTemplate& effect = templates_[static_cast<size_t>(index)];
    // Releasing before loading means that a failed load leaves `used` at 0 and the old animation
    // gone.
    ReleaseTemplate(effect);
    if (!anime_.Load(effect.anime, effect.picture, file, read, load))
        return 0;
    effect.used = 1;
    return 1;
}

int CEffectObjectManager::LoadTemplate(int index, std::string_view file) {
    if (!g_pGameApp)
        return 0;
    return LoadTemplate(index, file, g_pGameApp->ReaderOf(CGameApp::kDataArchive),
                        game::AppPictureLoader());
}

int CEffectObjectManager::SetEmitter(int index, const EffectEmitter& emitter) {
    if (index < 0 || index >= kEmitterCount)
        return 0;
    // The counter is copied too, so a value above 0 brings the first burst forward; the template
    // index is checked only in Emit.
    emitters_[static_cast<size_t>(index)] = emitter;
    return 1;
}

CSnowEffect::CSnowEffect() {
    SetName("CSnowEffect");
    SetHandler(0, &CSnowEffect::OnUpdate);
}

void CSnowEffect::OnUpdate() {
    if (enabled_ != 1)
        return;
    UpdateTransform(position_, angles_);
    const uint32_t now = GetTime();
    // Unsigned subtraction survives the clock's wrap: from FFFFFFF8 to 10 hex is 24 ms, still
    // within the step.
    if (now - lastStep_ < kStepMs) {
        particles_.RunPhase(1);
        particles_.EndFrame();
        return;
    }
    // Late frames are not made up for: after 100 ms one step runs, not three.
    lastStep_ = now;
    particles_.RunPhase(0);
    particles_.RunPhase(1);
    particles_.EndFrame();
    ReleaseWaiting();
}

void CSnowEffect::UpdateTransform(const CVector3& position, const CVector3& angles) {
    view_.SetIdentity();
    // Negating moves the world opposite to the viewer: the starting position (0, 0, -2) gives a
    // shift of +2 in z.
    view_.Translate(-position);
    view_.Rotate(-angles);
}

void CSnowEffect::QueueRelease(int count) {
    if (count > 0)
        waiting_ += count;
}

void CSnowEffect::ReleaseWaiting() {
    // One walk: with fewer free particles than requests, the rest wait rather than the walk
    // going round for ever.
    for (CTask* task = particles_.GetHead()->GetNext();
         waiting_ > 0 && task && task != particles_.GetTail(); task = task->GetNext()) {
        if (task->GetPriority() == kParticlePriority && GetParticleFlag(*task) == 0) {
            // Setting the flag also takes the particle out of later walks. With five requests and
            // three free particles, two stay in waiting_.
            task->SetSuspended(1);
            --waiting_;
        }
    }
}
