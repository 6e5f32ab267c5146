/*
 * Reads the button tables, tests the mouse against them and draws the looks, and carries a screen
 * from its opening through its fades to its end. The receivers only set flags (m_held, m_clicked,
 * m_state), which the screens' frame code acts on later. Table rows count from 1 and row 0 stays
 * zero, so that 0 can mean no button. A fade suspends the screen, and the callback given to the
 * fade sets it going again.
 */
#include "screens/screen_base.h"

#include <algorithm>

#include "engine/direct_draw_surface.h"
#include "engine/mouse.h"
#include "engine/qlm_app.h"
#include "game/csv_reader.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"

namespace {

int FieldOf(const CCsvReader& csv, std::string_view line, int n) {
    int value = 0;
    csv.GetFieldInt(line, value, ',', n);
    return value;
}

// Fields 2 to 5 are the rectangle all four looks share. The sources follow in pairs from field 6,
// so the pressed look (2) reads fields 10 and 11 and the disabled one (3) fields 12 and 13.
LayoutRow RowOf(const CCsvReader& csv, std::string_view line, LayoutForm form) {
    LayoutRow row;
    const int x = FieldOf(csv, line, 2);
    const int y = FieldOf(csv, line, 3);
    const int w = FieldOf(csv, line, 4);
    const int h = FieldOf(csv, line, 5);
    for (size_t look = 0; look < row.looks.size(); ++look) {
        LayoutLook& target = row.looks[look];
        target.x = x;
        target.y = y;
        target.w = w;
        target.h = h;
        // The frame form names only the normal look's source; the others stay at 0, 0.
        if (form == LayoutForm::kButtons || look == kLookNormal) {
            target.srcX = FieldOf(csv, line, 6 + 2 * static_cast<int>(look));
            target.srcY = FieldOf(csv, line, 7 + 2 * static_cast<int>(look));
        }
    }
    if (form == LayoutForm::kButtons)
        row.sheet = FieldOf(csv, line, 1);
    return row;
}

}  // namespace

int ParseLayoutRows(std::string_view text, std::span<LayoutRow> rows, LayoutForm form) {
    std::fill(rows.begin(), rows.end(), LayoutRow{});
    if (rows.empty())
        return 0;
    const CCsvReader csv;
    std::array<char, CCsvReader::kTokenLimit + 1> line{};
    // The header's count says nothing the lines do not, and the second line names the columns.
    size_t at = csv.SkipLine(text, 0);
    if (at < text.size())
        at = csv.SkipLine(text, at);
    int read = 0;
    // Ten rows take at most nine lines, into rows 1 to 9; a shorter file leaves the rest zeroed.
    for (size_t row = 1; row < rows.size() && at < text.size(); ++row) {
        at = csv.ReadLine(text, at, line);
        rows[row] = RowOf(csv, std::string_view(line.data()), form);
        ++read;
    }
    return read;
}

int LoadLayoutRows(std::string_view name, std::span<LayoutRow> rows, LayoutForm form) {
    std::vector<uint8_t> bytes;
    if (!g_pGameApp || !ReadTableFile(name, g_pGameApp->ReaderOf(CGameApp::kSystemArchive),
                                      g_pGameApp->GetTableKey(), bytes)) {
        // Parsing an empty text zeroes the rows, so a table loaded earlier does not survive a
        // failed read.
        ParseLayoutRows({}, rows, form);
        return 0;
    }
    ParseLayoutRows(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    rows, form);
    return 1;
}

int HoverRowOf(std::span<const LayoutRow> rows, int first, int last, int x, int y) {
    int hover = 0;
    // Both ends are held to the rows that exist, so a caller may pass a wider range.
    last = std::min(last, static_cast<int>(rows.size()) - 1);
    for (int row = std::max(first, 1); row <= last; ++row) {
        const LayoutLook& look = rows[static_cast<size_t>(row)].looks[kLookNormal];
        // A row the file lacks is all zero; its rectangle would hold the corner point.
        if (look.w <= 0 || look.h <= 0)
            continue;
        // The search goes on after a hit: where rows 2 and 5 overlap, 5 is the answer.
        if (game::PointInRect(x, y, look.x, look.y, look.w, look.h))
            hover = row;
    }
    return hover;
}

// Availability is tested first, so a disabled button never looks hovered or pressed; a button held
// elsewhere on the screen leaves this one normal.
LayoutLookIndex LookOf(bool available, bool hovered, bool held) {
    if (!available)
        return kLookDisabled;
    if (!hovered)
        return kLookNormal;
    return held ? kLookPressed : kLookHover;
}

void DrawLayoutLook(CDirectDrawSurface& target, CDirectDrawSurface& sheet, const LayoutRow& row,
                    LayoutLookIndex look, int mode) {
    const LayoutLook& part = row.looks[look];
    if (part.w <= 0 || part.h <= 0)
        return;
    target.BitBlt(part.x, part.y, part.w, part.h, sheet, part.srcX, part.srcY, mode);
}

bool CScreenBase::IsOpen() const {
    // The task list decides, not m_state, which keeps its last value after the screen has ended.
    return g_pApp && g_pApp->GetTaskList().IsLinked(this);
}

int CScreenBase::OpenWith(CTask* owner, EndCallback callback, uint32_t priority) {
    // Tested before anything is set, so a second open cannot replace the owner and callback of a
    // running screen.
    if (IsOpen())
        return 0;
    SetOwner(owner);
    SetEndCallback(std::move(callback));
    StartOpen(priority);
    return 1;
}

int CScreenBase::Close() {
    if (IsOpen()) {
        // Both must go before End, which would otherwise call the owner back.
        SetOwner(nullptr);
        ClearEndCallback();
        End();
        ReleaseSurfaces();
    }
    return 1;
}

void CScreenBase::Finish() {
    End();
    ReleaseSurfaces();
}

void CScreenBase::StartOpen(uint32_t priority) {
    Start(priority);
    // A click, hover or state left from the last run would otherwise act in the first frame.
    m_clicked = 0;
    m_held = 0;
    m_state = 0;
    m_hover = 0;
}

bool CScreenBase::FadeTo(CDirectDrawSurface& next) {
    return FadeTo(next, CallbackOf(&CScreenTask::Restart));
}

bool CScreenBase::FadeTo(CDirectDrawSurface& next, EndCallback resume) {
    if (!g_pGameApp)
        return false;
    CDirectDrawSurface& back = *g_pGameApp->GetDraw().GetSecondarySurface();
    CDirectDrawSurface& copy = g_pGameApp->GetScreenCopy();
    // The fade draws onto the back surface, so the picture it starts from has to be a copy.
    copy.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, back, 0, 0, 0);
    if (!g_pGameApp->GetUpdateCross().Start(kFadeMs, &back, &copy, &next, nullptr, this,
                                            std::move(resume)))
        return false;
    // Suspended only once the fade has started: after a refused fade nothing would call `resume`,
    // and the screen would stay stopped.
    Suspend(1);
    return true;
}

void CScreenBase::FadeInOverScene(CDirectDrawSurface& page) {
    if (!g_pGameApp)
        return;
    if (!FadeTo(page)) {
        g_pGameApp->GetDraw().GetSecondarySurface()->BitBlt(0, 0, CGameApp::kScreenWidth,
                                                            CGameApp::kScreenHeight, page, 0, 0, 0);
    }
    if (IsOwnedByScene())
        g_pGameApp->GetScene().SuspendOverlays(1);
}

void CScreenBase::FadeBackToScene() {
    if (!IsOwnedByScene())
        return;
    CDirectDrawSurface& scene = g_pGameApp->GetWorkPage();
    g_pGameApp->GetScene().RenderSceneMovie(scene);
    // A refused fade is passed over; the screen is then not suspended and its next frame goes on
    // to the end.
    FadeTo(scene);
}

bool CScreenBase::IsDialogShown() {
    return g_pGameApp && g_pGameApp->GetYesNo().m_shown != 0;
}

bool CScreenBase::AnswerTitleQuestion() {
    return g_pGameApp && g_pGameApp->GetScene().AnswerTitleQuestion() != 0;
}

bool CScreenBase::IsOwnedByScene() const {
    // Once Close has dropped the owner this is false.
    return g_pGameApp && GetOwner() == &g_pGameApp->GetScene();
}

std::pair<int, int> CScreenBase::MousePos() {
    return g_pApp ? g_pApp->GetMouse().GetPos() : std::pair<int, int>{0, 0};
}

int CScreenBase::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_LBUTTONDOWN) {
        m_held = 1;
    } else if (msg == platform::WM_LBUTTONUP) {
        // A release always lets go of the button, so no pressed look outlives the dialog.
        m_held = 0;
        // The release that answers the dialog must not also click what lies under it.
        if (!IsDialogShown())
            m_clicked = 1;
    }
    return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
}

int CScreenBase::WndProcClosingOnRight(WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                                       intptr_t lParam, RightButtonRule rule) {
    if (msg == platform::WM_RBUTTONDOWN) {
        // The press is swallowed even under the dialog; only the release asks whether the dialog
        // is shown.
        if (rule.taken)
            return 1;
    } else if (msg == platform::WM_RBUTTONUP && !IsDialogShown()) {
        // With firstState 1 and closeState 2, a release in state 0 is ignored, one in state 1
        // moves to 2, and one in state 3 changes nothing.
        if (m_state >= rule.firstState && m_state < rule.closeState)
            m_state = rule.closeState;
        if (rule.taken)
            return 1;
    }
    return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
}
