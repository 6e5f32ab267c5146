/*
 * Runs a scrolling grid of numbered pictures as a small state machine. Open counts the found
 * treasures and picks the background from that count; afterwards HitTest looks for the hovered row
 * in phase 0 and Update draws in phase 1. Input is acted on at the end of Draw: Drag looks at the
 * mouse first, and a click it leaves goes to DoAction, which scrolls, starts a bonus script or
 * sets a closing state for the next Update. m_top, the first grid row shown, and m_thumbY, the
 * thumb's offset on its track, must agree: ScrollTo derives the thumb from the row, Drag the row
 * from the thumb.
 */
#include "screens/treasure_collection.h"

#include <algorithm>
#include <cstdio>

#include "engine/blit/blitters.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "game/variable_list.h"
#include "platform/messages.h"
#include "presentation/text_renderer.h"
#include "scene/game_main.h"
#include "velmora_screens/extras_texts.h"

namespace {

constexpr int kCellX[CModeRemix::kColumns] = {11, 105, 199, 293, 387};
constexpr int kCellY[CModeRemix::kRowsShown] = {73, 207, 341, 475};
constexpr int kCell = 86;  // a treasure's picture, square
constexpr int kLabelHeight = 28;
// The 86 pixels of the picture plus the 28 of its label, which follows directly below it in the
// sheet.
constexpr int kSheetRowHeight = 114;  // a picture and its label in "treasure_sum.bmp"
constexpr int kThumbX = 484;
constexpr int kThumbTop = 76;
constexpr int kThumbW = 18;
constexpr int kThumbH = 26;

}  // namespace

CModeRemix::CModeRemix() {
    SetClassNames("CModeRemix", game_texts::kLabelModeRemix);
    SetHandler(0, &CModeRemix::HitTest);
    SetHandler(1, &CModeRemix::Update);
}

// The first row whose upper bound reaches the count wins, so the bounds must stay in ascending
// order. 49 still gets kCompletion37, 50 has a picture of its own, and 51 gets kCompletion51.
const char* CModeRemix::CompletionPicture(int collected) {
    static constexpr struct {
        int upTo;
        const char* picture;
    } kPictures[] = {
        {12, extras_texts::kCompletion0},  {24, extras_texts::kCompletion13},
        {36, extras_texts::kCompletion25}, {49, extras_texts::kCompletion37},
        {50, extras_texts::kCompletion50}, {62, extras_texts::kCompletion51},
        {74, extras_texts::kCompletion63}, {86, extras_texts::kCompletion75},
        {99, extras_texts::kCompletion87}, {kTreasures, extras_texts::kCompletion100},
    };
    for (const auto& row : kPictures) {
        if (collected <= row.upTo)
            return row.picture;
    }
    return extras_texts::kCompletion100;
}

// Rows other than the two bonus rows answer true, so Draw can ask about each row without telling
// them apart.
bool CModeRemix::HasBonus(int row, int collected) {
    if (row == kRowBonus1)
        return collected >= kFirstBonus;
    if (row == kRowBonus2)
        return collected >= kTreasures;
    return true;
}

int CModeRemix::IsFound(int n) {
    char name[16];
    std::snprintf(name, sizeof name, extras_texts::kTreasureVariable, n);
    return g_pGameApp->GetVariables().GetValue(name) == 1 ? 1 : 0;
}

// OpenWith comes first so that a refused call changes neither the scroll position nor the
// surfaces.
int CModeRemix::Open(CTask* owner, EndCallback callback, int first) {
    if (!OpenWith(owner, std::move(callback)))
        return 0;
    m_layout.Load(extras_texts::kTreasureLayout);
    if (first == 1)
        m_top = 0;
    g_pGameApp->LoadSurface(extras_texts::kTreasureChips, m_chips, nullptr);
    g_pGameApp->LoadSurface(extras_texts::kTreasurePictures, m_treasures, nullptr);
    m_dragging = m_grabX = m_grabY = 0;
    // Counted only here: the background, the bonus rows and the shown number keep this count until
    // the next Open, while DrawCell asks for each treasure's variable on every frame.
    m_collected = 0;
    for (int n = 1; n <= kTreasures; ++n)
        m_collected += IsFound(n);
    g_pGameApp->LoadSurface(CompletionPicture(m_collected), m_background, nullptr);
    // Puts the thumb back on a step of its row. A drag may have left it between two: at 100 the
    // top row is 3, and reopening there moves the thumb to 87.
    ScrollTo(m_top);
    return 1;
}

void CModeRemix::ScrollTo(int top) {
    m_top = std::clamp(top, 0, kLastTop);
    // The track ends at 470, short of 16 steps of 29.
    m_thumbY = m_top == kLastTop ? kLastThumbY : m_top * kThumbStep;
}

void CModeRemix::HitTest() {
    HoverOver(m_layout, kRowBonus2);
}

void CModeRemix::Update() {
    switch (m_state) {
        case kFadeIn: {
            if (!Scene().IsSystemSoundPlaying(0))
                PlayTitleMusic();
            // The first frame is drawn into the work page because FadeIn is handed that picture;
            // later frames go straight to the secondary surface.
            CDirectDrawSurface& work = g_pGameApp->GetWorkPage();
            Draw(work);
            m_state = kRun;
            FadeIn(work);
            break;
        }
        case kRun:
            Draw(*g_pGameApp->GetDraw().GetSecondarySurface());
            break;
        // Closing takes two updates: this one only moves the state on, the next one finishes the
        // screen and restarts the title. Neither draws the grid.
        case kClosing:
            m_state = kFinishing;
            break;
        case kClosingWithFade:
            Scene().StopSystemSound(0, 1000);
            PlayTitleMusic();
            m_state = kFinishingAfterFade;
            break;
        case kFinishing:
        case kFinishingAfterFade:
            Finish();
            RestartTitle();
            break;
        default:
            break;
    }
}

void CModeRemix::Draw(CDirectDrawSurface& target) {
    // Under the dialog the mouse is nowhere on the screen.
    const auto [mouseX, mouseY] = IsDialogShown() ? std::pair{0, 0} : MousePos();
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_background, 0, 0,
                  blit::kModeOpaque);
    for (int row = kRowUp; row <= kRowBonus2; ++row) {
        if (!HasBonus(row, m_collected))
            continue;
        const LayoutLookIndex look = LookOf(true, m_hover == row, m_held == 1);
        // A source x of -1 marks a look without a picture, so the row stays as the background
        // shows it.
        if (m_layout[row].looks[look].srcX != -1)
            DrawLayoutLook(target, m_chips, m_layout[row], look);
    }
    for (int row = 0; row < kRowsShown; ++row) {
        for (int column = 0; column < kColumns; ++column)
            DrawCell(target, row, column);
    }
    // The grid and the thumb are drawn before Drag runs, so a drag shows its new position one
    // frame later.
    DrawCount(target);
    target.BitBlt(kThumbX, m_thumbY + kThumbTop, kThumbW, kThumbH, m_chips, 24, 52,
                  blit::kModeAlpha);
    if (Drag(mouseX, mouseY))
        return;
    if (m_clicked == 1)
        DoAction(m_hover);
    // Cleared even when no row was hit, or an old click would act on whatever row the mouse
    // reaches next.
    m_clicked = 0;
}

void CModeRemix::DrawCell(CDirectDrawSurface& target, int row, int column) {
    // With m_top 3, the cell in row 1, column 2 is (3 + 1) * 5 + 2 + 1 = 23. The last cell at
    // kLastTop is (16 + 3) * 5 + 4 + 1 = 100, so the number never passes kTreasures while m_top
    // stays in its range.
    const int n = (m_top + row) * kColumns + column + 1;
    const int x = kCellX[column];
    const int y = kCellY[row];
    if (IsFound(n)) {
        const int sy = (m_top + row) * kSheetRowHeight;
        target.BitBlt(x, y, kCell, kCell, m_treasures, column * kCell, sy, blit::kModeOpaque);
        // On the screen the label starts at 87, leaving one pixel free under the picture; in the
        // sheet it starts at 86.
        target.BitBlt(x, y + 87, kCell, kLabelHeight, m_treasures, column * kCell, sy + kCell,
                      blit::kModeOpaque);
    } else {
        target.BitBlt(x, y, kCell, kCell, m_chips, 42, 128, blit::kModeOpaque);
        target.BitBlt(x, y + 87, kCell, kLabelHeight, m_chips, 128, 185, blit::kModeOpaque);
    }
    CTextRenderer& text = g_pGameApp->GetTextRenderer();
    text.SetFace(extras_texts::kTreasureFace);
    text.SetColor(0, 0, 0);
    text.SetCharSize(14, 14);
    text.SetStyle(2);
    // Leading zeros are kept here, unlike in DrawCount: 23 is written as 0, 2, 3.
    const int digits[3] = {n / 100, n / 10 % 10, n % 10};
    for (int j = 0; j < 3; ++j) {
        const char digit[2] = {static_cast<char>('0' + digits[j]), '\0'};
        text.SetPos(x + 22 + 7 * j, y - 14);
        text.DrawTextOpaque(target, digit);
    }
}

// The digits lie side by side in the chips, 20 pixels apart. They are right-aligned without
// leading zeros: 7 fills only the place at 635, 45 those at 612 and 635.
void CModeRemix::DrawCount(CDirectDrawSurface& target) {
    const auto digit = [&](int d, int x) {
        target.BitBlt(x, 110, 20, 24, m_chips, 128 + 20 * d, 138, blit::kModeAlpha);
    };
    if (m_collected >= 100)
        digit(m_collected / 100 % 10, 589);
    if (m_collected > 9)
        digit(m_collected / 10 % 10, 612);
    digit(m_collected % 10, 635);
}

// The grab offset keeps the thumb from jumping to the mouse. Gripped at y 170 with m_thumbY 87,
// the offset is 170 - 163 = 7; moving to y 200 gives 200 - 7 - 76 = 117 and top row 117 / 29 = 4.
// The thumb follows the mouse freely and only the row moves in steps; the clamp to 470 keeps the
// row at 16 or less.
bool CModeRemix::Drag(int mouseX, int mouseY) {
    if (m_held == 1 && m_dragging == 0 &&
        game::PointInRect(mouseX, mouseY, kThumbX, m_thumbY + kThumbTop, kThumbW, kThumbH)) {
        m_dragging = 1;
        m_grabX = mouseX - kThumbX;
        m_grabY = mouseY - (m_thumbY + kThumbTop);
    }
    if (m_dragging == 0)
        return false;
    m_thumbY = std::clamp(mouseY - m_grabY - kThumbTop, 0, kLastThumbY);
    m_top = m_thumbY / kThumbStep;
    if (m_clicked == 0)
        return true;
    // The release ends the drag; it is no click on what lies under the mouse.
    m_dragging = 0;
    m_clicked = 0;
    return true;
}

void CModeRemix::DoAction(int row) {
    switch (row) {
        case kRowUp:
            ScrollTo(m_top - 1);
            break;
        case kRowDown:
            ScrollTo(m_top + 1);
            break;
        case kRowCloseWithFade:
            m_state = kClosingWithFade;
            break;
        case kRowClose:
            m_state = kClosing;
            break;
        case kRowBonus1:
            // Asked again because HitTest passes on the bonus rows without regard to the count, so
            // the hover alone does not prove that the bonus was earned.
            if (HasBonus(row, m_collected))
                PlayBonus(extras_texts::kTreasureBonus1);
            break;
        case kRowBonus2:
            if (HasBonus(row, m_collected))
                PlayBonus(extras_texts::kTreasureBonus2);
            break;
        default:
            break;
    }
}

// The title music's channel is silenced at once, before the script starts; kTreasureCollection
// tells the replay which screen it was started from.
void CModeRemix::PlayBonus(std::string_view script) {
    Scene().StopSystemSound(0, 0);
    StartReplay(script, CGameMain::kTreasureCollection);
}

void CModeRemix::ReleaseSurfaces() {
    m_background.Release();
    m_chips.Release();
    m_treasures.Release();
}

int CModeRemix::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return WndProcClosingOnRight(hwnd, msg, wParam, lParam, {kClosing, true});
}
