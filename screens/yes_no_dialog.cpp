/*
 * Asks a yes or no question in a panel that fades in over a darkened screen, takes an answer by
 * mouse or keyboard, and fades out again. Open prepares the panel and starts the task; WndProc
 * only records input in m_moved, m_clicked and m_answer, and Update acts on it once the panel is
 * fully visible. Setting m_decided turns the fade round, and Hide ends the task when it has run
 * out. m_answer outlives the panel, so the caller can read it afterwards.
 */
#include "screens/yes_no_dialog.h"

#include "engine/draw.h"
#include "engine/mouse.h"
#include "engine/qlm_app.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "scene/game_main.h"

namespace {

constexpr int kPanelX = 376;
constexpr int kPanelY = 297;
constexpr int kScreenW = CGameApp::kScreenWidth;
constexpr int kScreenH = CGameApp::kScreenHeight;
constexpr int kLastType = 9;
// Counts as a known type and gets the standard layout, but no pictures are loaded for it.
constexpr int kInvisibleType = 9;
constexpr char kButtonSheet[] = "Dialog_yesno.bmp";

// The message picture that asks question `type` (0 to 8).
const char* MessagePictureOf(int type) {
    switch (type) {
        case 2:
            return "Dialog_e.BMP";
        case 3:
            return "Dialog_f.BMP";
        case 5:
            return "Dialog_c.BMP";
        case 6:
        case 7:
            return "Dialog_a.BMP";
        case 8:
            return "Dialog_b.BMP";
        // Types 0, 1 and 4 share this picture.
        default:
            return "Dialog_d.BMP";
    }
}

// Every question shares one layout: a 272 x 128 panel in the middle with yes on the left and no
// on the right. The pressed look is never drawn.
YesNoLayout StandardLayout() {
    YesNoLayout layout;
    layout.parts[YesNoLayout::kPanel] = {1, 272, 128, 0, 0, 0, 0, 0, 0, kPanelX, kPanelY};
    // The last two numbers are offsets from the panel's corner, so yes appears at 376 + 4 = 380
    // and 297 + 72 = 369 on the screen. The source pairs before them point into the button sheet.
    layout.parts[YesNoLayout::kYes] = {1, 128, 48, 0, 0, 128, 0, 128, 0, 4, 72};
    layout.parts[YesNoLayout::kNo] = {1, 128, 48, 0, 48, 128, 48, 128, 48, 140, 72};
    return layout;
}

}  // namespace

CYesNoManager::CYesNoManager() {
    SetClassNames("CYesNoManager", game_texts::kLabelYesNoManager);
    SetHandler(1, &CYesNoManager::Update);
}

int CYesNoManager::Open(int type) {
    if (m_shown)
        return 0;
    const bool known = type >= 0 && type <= kLastType;
    // With confirmations switched off a known question is answered yes on the spot: the task never
    // starts and m_shown stays 0, yet the answer is 1 as for a shown dialog.
    if (known && g_pGameApp && g_pGameApp->GetScene().GetOptions().confirmations == 0) {
        m_answer = kYes;
        ++m_asked;
        return 1;
    }
    const bool pictured = known && type != kInvisibleType;
    m_layout = known ? StandardLayout() : YesNoLayout{};
    if (g_pApp && g_pApp->GetTaskList().IsLinked(this))
        return 0;
    Start(kPriority);
    // Dropped before the choice below, so a type without pictures does not show those of an
    // earlier question.
    m_sheet.Release();
    m_panel.Release();
    if (pictured && g_pGameApp) {
        g_pGameApp->LoadSurface(kButtonSheet, m_sheet, nullptr);
        g_pGameApp->LoadSurface(MessagePictureOf(type), m_panel, nullptr);
    }
    // Copies the normal looks of the buttons into the panel picture itself, so that panel and
    // buttons fade as one image. Update draws the buttons over it again once the fade-in is done.
    for (int index : {YesNoLayout::kYes, YesNoLayout::kSpare, YesNoLayout::kNo}) {
        const YesNoPart& part = m_layout.parts[static_cast<size_t>(index)];
        if (!part.valid)
            continue;
        m_panel.BitBlt(part.dx, part.dy, part.w, part.h, m_sheet, part.normalX, part.normalY, 2);
    }
    m_decided = 0;
    m_alpha = 0;
    m_shown = 1;
    // Makes the first fully visible frame look for a button under the mouse even if the mouse has
    // not moved since.
    m_moved = 1;
    ++m_asked;
    return 1;
}

bool CYesNoManager::Holds(const YesNoPart& part, int x, int y) const {
    const YesNoPart& panel = m_layout.parts[YesNoLayout::kPanel];
    return part.valid && part.w > 0 && part.h > 0 &&
           game::PointInRect(x, y, panel.dx + part.dx, panel.dy + part.dy, part.w, part.h);
}

void CYesNoManager::DrawButton(CDirectDrawSurface& back, const YesNoPart& part, bool hovered) {
    if (!part.valid)
        return;
    const YesNoPart& panel = m_layout.parts[YesNoLayout::kPanel];
    back.BitBlt(panel.dx + part.dx, panel.dy + part.dy, part.w, part.h, m_sheet,
                hovered ? part.hoverX : part.normalX, hovered ? part.hoverY : part.normalY, 2);
}

// Leaves m_answer alone for the caller, and clears m_shown so that Open accepts the next question.
void CYesNoManager::Hide() {
    m_alpha = 0;
    CScreenTask::End();
    m_panel.Release();
    m_sheet.Release();
    m_shown = 0;
}

void CYesNoManager::Update() {
    if (!g_pApp)
        return;
    CDirectDrawSurface& back = *g_pApp->GetDraw().GetSecondarySurface();
    // The screen darkens in step with the panel, up to 255 / 4 = 63.
    back.FillAlpha(m_alpha / 4, 0, 0, 0);
    back.AddDirtyRect(0, 0, kScreenW, kScreenH);
    const YesNoPart& panel = m_layout.parts[YesNoLayout::kPanel];
    // One branch serves both fades: m_alpha climbs to 255 while nothing is decided and falls below
    // 0 after the decision, which is when Hide runs.
    if (m_alpha < 255 || m_decided == 1) {
        back.BitBltAlpha(panel.dx, panel.dy, panel.w, panel.h, m_panel, 0, 0, m_alpha);
        if (m_decided == 0) {
            m_alpha = std::min(m_alpha + kFadeStep, 255);
        } else {
            m_alpha -= kFadeStep;
            if (m_alpha < 0)
                Hide();
        }
    } else {
        back.BitBlt(panel.dx, panel.dy, panel.w, panel.h, m_panel, 0, 0, 2);
        const YesNoPart& yes = m_layout.parts[YesNoLayout::kYes];
        const YesNoPart& no = m_layout.parts[YesNoLayout::kNo];
        // Tested only after a mouse move; testing on every frame would overwrite a choice made
        // with the arrow keys.
        if (m_moved == 1) {
            const auto [x, y] = g_pApp->GetMouse().GetPos();
            m_answer = 0;
            if (Holds(yes, x, y))
                m_answer = kYes;
            if (Holds(no, x, y))
                m_answer = kNo;
            m_moved = 0;
        }
        // A click beside both buttons, or Return with nothing chosen, leaves the question open.
        if (m_clicked == 1 && m_answer != 0)
            m_decided = 1;
        DrawButton(back, yes, m_answer == kYes);
        DrawButton(back, no, m_answer == kNo);
    }
    // Cleared on every frame, so a click made during a fade is dropped and does not answer the
    // question later.
    m_clicked = 0;
}

int CYesNoManager::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_KEYDOWN:
            // Once decided the answer stays what the caller will read.
            if (m_decided == 0 && wParam == platform::VK_LEFT)
                m_answer = kYes;
            else if (m_decided == 0 && wParam == platform::VK_RIGHT)
                m_answer = kNo;
            // Key messages stop here whether used or not, and do not reach CScreenTask::WndProc.
            return 1;
        case platform::WM_KEYUP:
            if (wParam == platform::VK_RETURN) {
                m_clicked = 1;
            } else if (wParam == platform::VK_ESCAPE && m_decided == 0) {
                // Escape counts as choosing no and confirming it in one step.
                m_answer = kNo;
                m_clicked = 1;
            }
            return 1;
        case platform::WM_LBUTTONDOWN:
            return 1;
        case platform::WM_LBUTTONUP:
            // The position is not checked here; Update decides by the button last found under the
            // mouse or chosen by key.
            m_clicked = 1;
            return 1;
        case platform::WM_MOUSEMOVE:
            m_moved = 1;
            return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
        default:
            return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
    }
}
