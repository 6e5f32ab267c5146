#include "presentation/procedural_transitions.h"

#include "engine/direct_draw_surface.h"

// --- Blinds ---

CUpdateBlind::CUpdateBlind() : CTransitionTask("CUpdateBlind") {}

int CUpdateBlind::StartRun(uint32_t, int, int, CDirectDrawSurface* screen, CDirectDrawSurface*,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface*, CTask*,
                           EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture, "not built yet");
}

void CUpdateBlind::Update() {
    Finish();
}

void CUpdateBlind::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}

// --- Circle and wipe ---

CUpdateCircle::CUpdateCircle() : CTransitionTask("CUpdateCircle") {}

int CUpdateCircle::StartRun(uint32_t, int, CDirectDrawSurface* screen, CDirectDrawSurface*,
                            CDirectDrawSurface* newPicture, CTask*, EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture, "not built yet");
}

void CUpdateCircle::Update() {
    Finish();
}

void CUpdateCircle::Finish() {
    End();
}

// --- Pattern ---

CUpdatePattern::CUpdatePattern() : CTransitionTask("CUpdatePattern") {}

int CUpdatePattern::StartRun(uint32_t, int, int, int, CDirectDrawSurface* screen,
                             CDirectDrawSurface* newPicture, CDirectDrawSurface*, CTask*,
                             EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture, "not built yet");
}

void CUpdatePattern::Update() {
    Finish();
}

void CUpdatePattern::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}

// --- Water ---

CUpdateWater::CUpdateWater() : CTransitionTask("CUpdateWater") {}

CUpdateWater::~CUpdateWater() = default;

int CUpdateWater::Amplitude(int c) {
    return c < 128 ? 2 * c : 2 * (255 - c);
}

int CUpdateWater::StartRun(uint32_t, CDirectDrawSurface* screen, CDirectDrawSurface*,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface*, CTask*,
                           EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture, "not built yet");
}

void CUpdateWater::Update() {
    Finish();
}

void CUpdateWater::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}
