#include "presentation/mask_transitions.h"

#include <algorithm>

#include "game/game_app.h"

namespace {

constexpr int kWidth = CGameApp::kScreenWidth;
constexpr int kHeight = CGameApp::kScreenHeight;

}  // namespace

// --- Rule mask ---

CUpdateMaskCross::CUpdateMaskCross() : CTransitionTask("CUpdateMaskCross") {}

int CUpdateMaskCross::StartRun(uint32_t, const CAlphaPlane*, CDirectDrawSurface* screen,
                               CDirectDrawSurface*, CDirectDrawSurface* newPicture, int, CTask*,
                               EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture);
}

void CUpdateMaskCross::Update() {
    Finish();
}

void CUpdateMaskCross::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}

void CUpdateMaskCross::DrawMask(const CAlphaPlane&, CDirectDrawSurface&, CDirectDrawSurface&,
                                CDirectDrawSurface&, int) {}

// --- Threshold switch ---

CUpdateImageBlind::CUpdateImageBlind() : CTransitionTask("CUpdateImageBlind") {}

int CUpdateImageBlind::StartRun(uint32_t, const CAlphaPlane*, CDirectDrawSurface* screen,
                                CDirectDrawSurface*, CDirectDrawSurface* newPicture, int, CTask*,
                                EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture);
}

void CUpdateImageBlind::Update() {
    Finish();
}

void CUpdateImageBlind::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}

// --- Two-phase soft cross ---

CUpdateImageCross::CUpdateImageCross() : CTransitionTask("CUpdateImageCross") {}

int CUpdateImageCross::StartRun(uint32_t, const CAlphaPlane*, CDirectDrawSurface* screen,
                                CDirectDrawSurface*, CDirectDrawSurface* newPicture, CTask*,
                                EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture);
}

void CUpdateImageCross::Update() {
    Finish();
}

void CUpdateImageCross::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}

uint8_t CUpdateImageCross::Weight(int m, int p, bool extension) {
    if (p <= 255)
        return static_cast<uint8_t>(extension ? (m * p) >> 8 : m * p / 255);
    const int t = p - 256;
    if (extension)
        return static_cast<uint8_t>((255 * t + m * (256 - t)) >> 8);
    return static_cast<uint8_t>(m - m * t / 255 + t);
}

// --- Directional wipe ---

CUpdateImageCross_Direction::CUpdateImageCross_Direction()
    : CTransitionTask("CUpdateImageCross_Direction") {}

int CUpdateImageCross_Direction::StepCount(int direction) {
    const int size = direction == kLeft || direction == kRight ? kWidth : kHeight;
    return size * 3 / 8;
}

int CUpdateImageCross_Direction::IntersectRect(DirtyRect* out, const DirtyRect& a,
                                               const DirtyRect& b) {
    const DirtyRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return 0;
    *out = r;
    return 1;
}

int CUpdateImageCross_Direction::StartRun(uint32_t, const CAlphaPlane*, CDirectDrawSurface* screen,
                                          CDirectDrawSurface*, CDirectDrawSurface* newPicture, int,
                                          CTask*, EndCallback) {
    FinishEarlierRun();
    return Refuse(screen, newPicture);
}

void CUpdateImageCross_Direction::Update() {
    Finish();
}

void CUpdateImageCross_Direction::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}
