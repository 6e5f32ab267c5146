/*
 * Runs two timed picture changes on the screen surface: a direct blend from old to new, and one
 * that passes through noise. A start finishes any earlier run, stores the surfaces, sets the clock
 * and lists the task last. From then on Update, the phase-1 handler, turns elapsed time into a
 * blend weight, draws one frame, and ends the run at step 255 or on a skip. The copy and blend
 * helpers draw nothing when a surface they need is null.
 */
#include "presentation/transitions.h"

#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "engine/qlm_app.h"
#include "engine/timer_resolution.h"
#include "game/game_app.h"

namespace {

constexpr uint32_t kLastStep = 255;  // 255 steps of the 256-step rule, not 256

Rect WholeScreen() {
    return Rect{0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight};
}

void CopyRect(CDirectDrawSurface* screen, CDirectDrawSurface* picture, const Rect& r) {
    if (screen && picture)
        screen->BitBlt(r.x, r.y, r.w, r.h, *picture, r.x, r.y, 0);
}

void Blend(CDirectDrawSurface* screen, CDirectDrawSurface* from, CDirectDrawSurface* to,
           const Rect& r, uint32_t weight) {
    if (!screen || !from || !to)
        return;
    DirtyRect blended;
    screen->BlendBlt(&blended, *from, r.x, r.y, r.w, r.h, *to, r.x, r.y, static_cast<int>(weight));
}

}  // namespace

// Rounds the duration to whole steps or whole milliseconds. Both quotients are raised to at least
// 1, since Passed divides by msPerStep. With 256 steps, 100 ms gives msPerStep 1 and stepsPerMs 2,
// so step 255 is reached after 128 ms.
void TransitionClock::Set(uint32_t ms, uint32_t steps, uint32_t now) {
    time = ms ? ms : 1;
    start = now;
    msPerStep = time / steps;
    if (msPerStep == 0)
        msPerStep = 1;
    stepsPerMs = steps / time;
    if (stepsPerMs == 0)
        stepsPerMs = 1;
}

uint32_t TransitionClock::Step(uint32_t now, uint32_t last) const {
    // The product is formed in 64 bits so that a long wait cannot wrap round to a small step
    // before the cap applies.
    const uint64_t step = static_cast<uint64_t>(Passed(now)) * stepsPerMs;
    return step < last ? static_cast<uint32_t>(step) : last;
}

CTransitionTask::CTransitionTask(const char* className) {
    SetClassNames(className, className);
    SetHandler(1, &CTransitionTask::Update);
}

int CTransitionTask::IsRunning() const {
    return g_pApp && g_pApp->GetTaskList().IsLinked(this) && !GetKill();
}

void CTransitionTask::Cancel() {
    if (!IsRunning())
        return;
    // Owner and callback are dropped before Finish, which would otherwise report the end to them.
    SetOwner(nullptr);
    ClearEndCallback();
    Finish();
}

void CTransitionTask::FinishEarlierRun() {
    // Finish draws with the stored surfaces and rectangle, so it must run while they still belong
    // to the earlier run.
    if (IsRunning())
        Finish();
}

int CTransitionTask::BeginRun(CTask* owner, EndCallback callback) {
    SetOwner(owner);
    SetEndCallback(callback);
    CScreenTask::Start(kScreenPriority);
    // A run that ended earlier in this phase is still listed with its kill flag set, which
    // would take the new run out of the list at the end of the phase.
    SetKill(0);
    return 1;
}

int CTransitionTask::Refuse(CDirectDrawSurface* screen, CDirectDrawSurface* newPicture,
                            const char* reason) {
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        g_ErrorLog().Print("%s not started: %s", GetReceiverName().c_str(), reason);
    }
    ShowWhole(screen, newPicture);
    return 0;
}

void CTransitionTask::ShowWhole(CDirectDrawSurface* screen, CDirectDrawSurface* picture) {
    CopyRect(screen, picture, WholeScreen());
}

CUpdateCross::CUpdateCross() : CTransitionTask("CUpdateCross") {}

int CUpdateCross::StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                           CDirectDrawSurface* newPicture, const Rect* rect, CTask* owner,
                           EndCallback callback) {
    FinishEarlierRun();
    m_rect = rect ? *rect : WholeScreen();
    m_clock.Set(ms, 256, GetTime());
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    return BeginRun(owner, callback);
}

void CUpdateCross::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    // Before the first step the old picture is copied unblended; a 1000 ms fade does this for its
    // first 3 ms.
    if (m_clock.Passed(now) == 0) {
        CopyRect(m_screen, m_old, m_rect);
        return;
    }
    const uint32_t step = m_clock.Step(now, kLastStep);
    Blend(m_screen, m_old, m_new, m_rect, step);
    // Weight 255 is one short of the full 256, so Finish copies the new picture itself over the
    // last blend.
    if (step == kLastStep)
        Finish();
}

void CUpdateCross::Finish() {
    CopyRect(m_screen, m_new, m_rect);
    End();
}

CUpdateNoise::CUpdateNoise() : CTransitionTask("CUpdateNoise") {}

int CUpdateNoise::StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface* noise,
                           const Rect* rect, CTask* owner, EndCallback callback) {
    FinishEarlierRun();
    m_rect = rect ? *rect : WholeScreen();
    // Each half gets half the duration: 1000 ms gives 500, which the clock quantises to 255 ms. A
    // duration of 1 halves to 0, which Set raises to 1.
    m_clock.Set((ms ? ms : 1) / 2, 256, GetTime());
    m_half = 0;
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    m_noise = noise;
    return BeginRun(owner, callback);
}

void CUpdateNoise::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    const bool stepped = m_clock.Passed(now) != 0;
    if (!stepped && m_half == 0) {
        if (m_screen && m_old)
            m_screen->BitBlt(0, 0, m_screen->GetWidth(), m_screen->GetHeight(), *m_old, 0, 0, 0);
        return;
    }
    // The noise is made again on each frame that gets this far, in both halves, so the grain keeps
    // changing during the blend.
    if (m_noise)
        m_noise->Noise(m_rect.x, m_rect.y, m_rect.w, m_rect.h);
    if (!stepped) {
        // The second half begins from the noise the first one ended in, not from the old
        // picture (a step outlasts a frame only in fades of many seconds).
        CopyRect(m_screen, m_noise, m_rect);
        return;
    }
    const uint32_t step = m_clock.Step(now, kLastStep);
    if (m_half == 0)
        Blend(m_screen, m_old, m_noise, m_rect, step);
    else
        Blend(m_screen, m_noise, m_new, m_rect, step);
    if (step != kLastStep)
        return;
    if (m_half == 0) {
        m_half = 1;
        // Only the start moves; msPerStep and stepsPerMs carry over, so both halves take the same
        // number of milliseconds.
        m_clock.start = now;
    } else {
        End();
    }
}

void CUpdateNoise::Finish() {
    End();
}
