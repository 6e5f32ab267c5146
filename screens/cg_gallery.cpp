/*
 * Runs the grid and a full-screen picture viewer as states of one screen. A click on a picture
 * cell starts NextPicture at the cell's first name; further clicks in the viewer move
 * m_pictureIndex on until no name is left and the grid is faded in again. Between clicks the mouse
 * sets a target offset, Approach moves the shown offset toward it, and ComposeView redraws m_view
 * from there. A cell of the other kind starts a replay if it names a script. Closing passes
 * through two states, so the title is restarted a frame after kClosing is handled.
 */
#include "screens/cg_gallery.h"

#include <algorithm>

#include "engine/blit/blitters.h"
#include "game/game_app.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "velmora_screens/extras_texts.h"

namespace {

constexpr CellGridLook kLook = {
    extras_texts::kGalleryLayout, extras_texts::kGalleryChips, extras_texts::kGalleryBackground,
    extras_texts::kGalleryThumbs, extras_texts::kGalleryList,  1920,
    CModeCg::kPagesShown,
};

// One axis of the viewer's scroll: the offset moves toward the target by a rate that grows by
// one a frame up to the limit, and rests at 0 once there.
void Approach(int& shown, int target, double& rate) {
    if (shown == target) {
        rate = 0;
        return;
    }
    // The step is the grown rate, cut at the target so it cannot overshoot: from 0 to 10 the shown
    // values are 1, 3, 6 and 10, and the next call resets the rate.
    rate = std::min(rate + 1, static_cast<double>(CModeCg::kMaxRate));
    const int step = static_cast<int>(rate);
    shown = shown < target ? std::min(shown + step, target) : std::max(shown - step, target);
}

// Where the mouse puts the picture's offset on one axis: 0 for a picture no larger than the
// screen, which has nothing to scroll to.
int TargetOf(int mouse, int size, int screen) {
    // The mouse's share of the screen becomes the same share of the hidden part: a picture 400
    // larger than a screen of 1000 gives 200 with the mouse at 500.
    const int range = std::max(size - screen, 0);
    return std::clamp(mouse * range / screen, 0, range);
}

}  // namespace

CModeCg::CModeCg() : CCellGridScreen(kLook, kListForm) {
    SetClassNames("CModeCg", game_texts::kLabelModeCg);
    SetHandler(0, &CModeCg::HitTest);
    SetHandler(1, &CModeCg::Update);
}

int CModeCg::Open(CTask* owner, EndCallback callback, int first) {
    if (!OpenGrid(owner, std::move(callback), first))
        return 0;
    m_pictureIndex = 0;
    m_view.Create(CGameApp::kScreenWidth, CGameApp::kScreenHeight, kSystemMemory);
    return 1;
}

int CModeCg::IsUnlocked(int page, int cell) const {
    const ExtrasCell& entry = CellOf(page, cell);
    if (entry.type == ExtrasCell::kVariables)
        return AnyVariableIsOne(entry) ? 1 : 0;
    CGameMain& scene = g_pGameApp->GetScene();
    const auto seen = [&](const std::string& name) { return scene.IsCgSeen(name) == 1; };
    // A group that names no picture has nothing to show.
    if (entry.names.empty())
        return 0;
    // all_of answers true for an empty list, so the check above must come first or a group without
    // names would count as unlocked.
    if (entry.NeedsAll())
        return std::all_of(entry.names.begin(), entry.names.end(), seen) ? 1 : 0;
    return std::any_of(entry.names.begin(), entry.names.end(), seen) ? 1 : 0;
}

int CModeCg::NextPicture() {
    const ExtrasCell& entry = CellOf(m_page, m_cell);
    const int count = static_cast<int>(entry.names.size());
    // The search ends with the cell's names: a full cell has no name behind its last.
    if (m_pictureIndex < 0 || m_pictureIndex >= count)
        return 0;
    if (!entry.NeedsAll()) {
        CGameMain& scene = g_pGameApp->GetScene();
        // Unseen names are passed over: with the second of three unseen, index 1 moves to 2, the
        // third is shown, and the next call finds the index at 3 and answers 0.
        while (m_pictureIndex < count &&
               scene.IsCgSeen(entry.names[static_cast<size_t>(m_pictureIndex)]) != 1)
            ++m_pictureIndex;
        if (m_pictureIndex >= count)
            return 0;
    }
    const std::string& name = entry.names[static_cast<size_t>(m_pictureIndex)];
    // The index moves on only after the picture is shown; a failed load answers 0, which keeps the
    // grid up or takes the viewer back to it.
    if (!ShowPicture(name))
        return 0;
    ++m_pictureIndex;
    return 1;
}

int CModeCg::ShowPicture(const std::string& name) {
    if (name.empty() || !g_pGameApp->LoadSurface(name, m_picture, nullptr))
        return 0;
    // ComposeView reads the offsets, so they are reset first and the fade leads to the picture's
    // top left corner.
    m_scrollX = m_scrollY = 0;
    ComposeView();
    FadeTo(m_view);
    return 1;
}

void CModeCg::ComposeView() {
    m_view.FillRect(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, 0, 0, 0);
    m_view.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_picture, m_scrollX,
                  m_scrollY, blit::kModeOpaque);
}

void CModeCg::OnClose() {
    m_state = kClosing;
}

void CModeCg::OnCell(int cell) {
    m_cell = cell;
    const ExtrasCell& entry = CellOf(m_page, cell);
    if (entry.type == ExtrasCell::kPictures) {
        m_pictureIndex = 0;
        // The viewer state is entered only when a picture was shown; otherwise the grid stays up.
        if (NextPicture()) {
            m_moved = 0;
            m_scrollX = m_scrollY = m_targetX = m_targetY = 0;
            m_rateX = m_rateY = 0;
            m_state = kViewer;
        }
        return;
    }
    if (!entry.name.empty())
        StartReplay(entry.name, CGameMain::kCgGallery);
}

void CModeCg::BackToGrid() {
    // The viewer draws into its own screen, so the page is still whole: it is only built and
    // faded in again.
    m_state = kFadeIn;
}

void CModeCg::Update() {
    switch (m_state) {
        case kFadeIn: {
            PlayTitleMusic();
            BuildPage(m_group < 0 ? 0 : m_group, m_page);
            CDirectDrawSurface& work = g_pGameApp->GetWorkPage();
            DrawGrid(work);
            m_state = kRun;
            FadeTo(work);
            break;
        }
        case kRun:
            DrawGrid(*g_pGameApp->GetDraw().GetSecondarySurface());
            break;
        case kViewer:
            RunViewer();
            break;
        case kClosing:
            // The gallery is never the scene's: no fade back to a play.
            m_state = kFinishing;
            break;
        case kFinishing:
            FinishWithTitleMusic();
            Scene().StopSystemSound(4, 500);
            RestartTitle();
            break;
        default:
            break;
    }
}

void CModeCg::RunViewer() {
    if (m_clicked == 1) {
        m_clicked = 0;
        // With m_moved at 0 the next picture rests at its top left until the mouse moves again.
        m_moved = 0;
        m_scrollX = m_scrollY = m_targetX = m_targetY = 0;
        m_rateX = m_rateY = 0;
        if (!NextPicture())
            BackToGrid();
        return;
    }
    if (m_moved == 1)
        ScrollToMouse();
    Approach(m_scrollX, m_targetX, m_rateX);
    Approach(m_scrollY, m_targetY, m_rateY);
    ComposeView();
    g_pGameApp->GetDraw().GetSecondarySurface()->BitBlt(
        0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_view, 0, 0, blit::kModeOpaque);
}

void CModeCg::ScrollToMouse() {
    const auto [x, y] = MousePos();
    m_targetX = TargetOf(x, m_picture.GetWidth(), CGameApp::kScreenWidth);
    m_targetY = TargetOf(y, m_picture.GetHeight(), CGameApp::kScreenHeight);
}

void CModeCg::ReleaseSurfaces() {
    CCellGridScreen::ReleaseSurfaces();
    m_picture.Release();
    m_view.Release();
}

int CModeCg::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_MOUSEMOVE:
            m_moved = 1;
            break;
        case platform::WM_RBUTTONDOWN:
            return 1;
        case platform::WM_RBUTTONUP:
            // While the dialog is up the release goes on to the base handler. Otherwise it leads
            // from the viewer to the grid, or closes the gallery.
            if (IsDialogShown())
                break;
            if (m_state == kViewer)
                BackToGrid();
            else
                m_state = kClosing;
            return 1;
        default:
            break;
    }
    return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
}
