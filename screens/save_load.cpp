/*
 * Shows one page of save slots at a time and carries out loads, saves and deletes once they are
 * confirmed. A click found while drawing in phase 1 only records m_action and opens a question;
 * Update in phase 0 reads the dialog's answer on a later pass and calls CarryOut. LoadPage
 * refreshes the thumbnails and the used flags whenever the page or a file changes, and the drawing
 * and click code rely on those flags rather than on the files. Closing first brings the scene
 * back, then finishes on the next pass.
 */
#include "screens/save_load.h"

#include <algorithm>

#include "engine/alpha_plane.h"
#include "engine/blit/blitters.h"
#include "engine/draw.h"
#include "engine/qlm_app.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "scene/save_data.h"
#include "screens/yes_no_dialog.h"

namespace {

constexpr int kScreenW = CGameApp::kScreenWidth;
constexpr int kScreenH = CGameApp::kScreenHeight;

const char* BackgroundOf(int mode) {
    return mode == CSaveLoad::kLoadMode ? "load_BG.bmp" : "save_BG.bmp";
}

const char* ChipSheetOf(int mode) {
    return mode == CSaveLoad::kLoadMode ? "load_chip.bmp" : "save_chip.bmp";
}

CGameApp& App() {
    return *g_pGameApp;
}

}  // namespace

CSaveLoad::CSaveLoad() {
    SetClassNames("CSaveLoad", game_texts::kLabelSaveLoad);
    SetHandler(0, &CSaveLoad::Update);
    SetHandler(1, &CSaveLoad::Run);
}

// Slots are numbered through all pages: page 2, slot 7 gives "save27.sav", and page 0, slot 0
// gives "save0.sav". The number is not padded.
std::string CSaveLoad::SlotFileName(int page, int slot) {
    return "save" + std::to_string(page * kSlots + slot) + ".sav";
}

int CSaveLoad::Open(int mode, CTask* owner, EndCallback callback) {
    if (!g_pGameApp || !OpenWith(owner, callback))
        return 0;
    CGameMain& scene = App().GetScene();
    m_mode = mode == kLoadMode ? kLoadMode : kSaveMode;
    // The options come from a file and may have been set by anything since: the page and slot
    // index a table of ten.
    const OptionBlock& options = scene.GetOptions();
    // A stored page of 12 becomes 9 and a negative one becomes 0.
    m_page = std::clamp(options.lastSavePage, 0, kPages - 1);
    m_slot = std::clamp(options.lastSaveSlot, 0, kSlots - 1);
    // A choice left from an earlier opening must not survive, or GetRequestedLoadFile would report
    // a save the player did not pick this time.
    m_action = kNoAction;
    m_requestedLoad = 0;
    m_requestedName.clear();
    buttons_.Load("system5-1.lib");
    frames_.Load("system5-2.lib", LayoutForm::kFrames);
    preview_.Release();
    preview_.Create(kScreenW, kScreenH, kSystemMemory);
    preview_.GetAlphaPlane()->Create(kScreenW, kScreenH);
    for (CDirectDrawSurface& thumbnail : thumbnails_) {
        thumbnail.Release();
        thumbnail.Create(save_data::kThumbnailWidth, save_data::kThumbnailHeight, kSystemMemory);
        thumbnail.GetAlphaPlane()->Create(save_data::kThumbnailWidth, save_data::kThumbnailHeight);
    }
    background_.Release();
    chips_.Release();
    App().LoadSurface(BackgroundOf(m_mode), background_, nullptr);
    App().LoadSurface(ChipSheetOf(m_mode), chips_, nullptr);
    LoadPage(m_page);
    // Hidden here and shown again in the kClosing state, so every way out of the screen has to
    // pass through kClosing.
    scene.SetWeatherVisible(0);
    return 1;
}

int CSaveLoad::GetRequestedLoadFile(std::string& name) const {
    name.clear();
    if (m_requestedLoad != 1)
        return 0;
    name = m_requestedName;
    return 1;
}

void CSaveLoad::LoadPage(int page) {
    CGameMain& scene = App().GetScene();
    // The preview is remembered by slot number alone. Without this reset, slot 3 of a new page, or
    // a slot just overwritten, would still show the old summary.
    previewSlot_ = -1;
    for (int k = 0; k < kSlots; ++k) {
        CDirectDrawSurface& thumbnail = thumbnails_[static_cast<size_t>(k)];
        const std::string name = SlotFileName(page, k);
        const bool used = scene.DrawSaveThumbnail(name, thumbnail, 0, 0, save_data::kThumbnailWidth,
                                                  save_data::kThumbnailHeight) == 1;
        m_used[static_cast<size_t>(k)] = used;
        CAlphaPlane& alpha = *thumbnail.GetAlphaPlane();
        if (used) {
            alpha.Fill(255);
            continue;
        }
        // The empty slot's picture replaces whatever the last page left, with its own alpha.
        const LayoutLook& rect = SlotRect(k);
        thumbnail.BitBlt(0, 0, rect.w, rect.h, chips_, kEmptySlotX, kEmptySlotY, blit::kModeOpaque);
        // The alpha is cleared before the sheet's own is copied in, so if the sheet has no alpha
        // plane it stays 0 instead of keeping the 255 of a used slot from the last page.
        alpha.Fill(0);
        if (chips_.GetAlphaPlane()->IsCreated())
            alpha.Blt(0, 0, rect.w, rect.h, *chips_.GetAlphaPlane(), kEmptySlotX, kEmptySlotY, 0);
    }
}

const LayoutLook& CSaveLoad::SlotRect(int slot) const {
    return buttons_[kRowFirstSlot + slot].looks[kLookNormal];
}

std::pair<int, int> CSaveLoad::Mouse() const {
    return IsDialogShown() ? std::pair<int, int>{0, 0} : MousePos();
}

void CSaveLoad::Update() {
    if (!g_pGameApp)
        return;
    if (AnswerTitleQuestion())
        return;
    // Nothing happens while the question is still open. Once it is gone, both the action and the
    // answer are cleared whatever the answer was, so a later yes to another question cannot run an
    // old action.
    if (!IsDialogShown()) {
        CYesNoManager& dialog = App().GetYesNo();
        if (dialog.m_answer == CYesNoManager::kYes && m_action != kNoAction)
            CarryOut();
        m_action = kNoAction;
        dialog.m_answer = 0;
    }
    const auto [x, y] = Mouse();
    m_hover = buttons_.HoverRow(1, kRowCount, x, y);
}

// Works on m_page and m_slot as they are when the answer arrives. Each confirmed action, a delete
// included, also stores them as the place where the next opening starts.
void CSaveLoad::CarryOut() {
    CGameMain& scene = App().GetScene();
    const std::string name = SlotFileName(m_page, m_slot);
    scene.SetLastSaveSlot(m_page, m_slot);
    switch (m_action) {
        case kLoadAction:
            m_state = kClosing;
            // Under the scene the game is loaded right away, so the closing fade already shows the
            // loaded scene. Otherwise only the name is kept for GetRequestedLoadFile.
            if (IsOwnedByScene()) {
                scene.LoadGame(name);
            } else {
                m_requestedName = name;
                m_requestedLoad = 1;
            }
            break;
        case kSaveAction:
            scene.SaveGame(name);
            // The file has changed, so the thumbnail, the used flag and the preview are read anew.
            LoadPage(m_page);
            break;
        case kDeleteAction:
            scene.DeleteSave(name);
            LoadPage(m_page);
            break;
        default:
            break;
    }
}

void CSaveLoad::Run() {
    if (!g_pGameApp)
        return;
    CGameMain& scene = App().GetScene();
    switch (m_state) {
        case kFadingIn: {
            CDirectDrawSurface& page = App().GetWorkPage();
            Draw(page);
            // The state moves on in the same pass, so the fade is requested only once.
            m_state = kRunning;
            FadeTo(page);
            if (IsOwnedByScene())
                scene.SuspendOverlays(1);
            break;
        }
        case kRunning:
            Draw(*App().GetDraw().GetSecondarySurface());
            break;
        case kClosing:
            scene.SetWeatherVisible(1);
            m_state = kFinishing;
            if (IsOwnedByScene()) {
                // Back to the scene as it shows itself again, windows and bar included, so
                // nothing pops in once the fade has ended.
                CDirectDrawSurface& page = App().GetWorkPage();
                scene.DrawFrame(page, 1, 1);
                FadeTo(page);
            }
            break;
        case kFinishing:
            scene.ClearSaveRequest();
            Finish();
            break;
        default:
            break;
    }
}

// The order matters: the button click is handled before the thumbnails and the page number are
// drawn, so a page change shows its new slots in the same pass. m_clicked is cleared only at the
// end because both the buttons and the slots read it.
void CSaveLoad::Draw(CDirectDrawSurface& target) {
    CGameMain& scene = App().GetScene();
    target.BitBlt(0, 0, kScreenW, kScreenH, background_, 0, 0, blit::kModeOpaque);
    for (int row = 1; row < kRowFirstSlot; ++row)
        DrawLayoutLook(target, chips_, buttons_[row], LookOf(true, m_hover == row, m_held == 1));

    // Row 17 gives slot 3; a button row such as 3 gives -11 and no row gives a value below 0 too,
    // so the range test must come before m_used is indexed.
    const int hoveredSlot = m_hover - kRowFirstSlot;
    if (hoveredSlot >= 0 && hoveredSlot < kSlots && m_used[static_cast<size_t>(hoveredSlot)]) {
        if (previewSlot_ != hoveredSlot) {
            scene.DrawSaveInfo(SlotFileName(m_page, hoveredSlot), preview_, 0, 0);
            previewSlot_ = hoveredSlot;
        }
        target.BitBlt(kPreviewX, kPreviewY, kScreenW, kScreenH, preview_, 0, 0, blit::kModeAlpha);
    }
    if (m_clicked == 1)
        OnButtonClick();

    for (int k = 0; k < kSlots; ++k) {
        const LayoutLook& rect = SlotRect(k);
        target.BitBlt(rect.x, rect.y, rect.w, rect.h, thumbnails_[static_cast<size_t>(k)], 0, 0,
                      blit::kModeAlpha);
    }
    const auto [x, y] = Mouse();
    for (int k = 0; k < kSlots; ++k) {
        const LayoutLook& rect = SlotRect(k);
        if (rect.w <= 0 || rect.h <= 0)
            continue;
        // The selected slot is tinted first and the hovered one after it, so a slot that is both
        // gets both tints. Holding the button raises the hover value from 128 to 192.
        if (k == m_slot)
            target.FillRectAlpha(rect.x, rect.y, rect.w, rect.h, 128, 128, 128, 255);
        if (!game::PointInRect(x, y, rect.x, rect.y, rect.w, rect.h))
            continue;
        target.FillRectAlpha(rect.x, rect.y, rect.w, rect.h, m_held == 1 ? 192 : 128, 255, 255,
                             255);
        if (m_clicked == 1)
            OnSlotClick(k);
    }
    // The digits lie side by side on the sheet: page 3 is taken from x = 168.
    target.BitBlt(kPageNumberX, kPageNumberY, kPageNumberSize, kPageNumberSize, chips_,
                  m_page * kPageNumberSize, 0, blit::kModeAlpha);
    m_clicked = 0;
}

void CSaveLoad::OnButtonClick() {
    switch (m_hover) {
        case kRowClose:
            m_state = kClosing;
            return;
        case kRowPrevious:
            // Adding kPages keeps the remainder from going negative: page 0 goes back to (0 + 10 -
            // 1) % 10 = 9.
            m_page = (m_page + kPages - 1) % kPages;
            LoadPage(m_page);
            return;
        case kRowNext:
            m_page = (m_page + 1) % kPages;
            LoadPage(m_page);
            return;
        default:
            break;
    }
    if (m_hover >= kRowFirstDelete && m_hover < kRowFirstSlot) {
        // An empty slot is only selected: there is nothing to delete.
        m_slot = m_hover - kRowFirstDelete;
        if (m_used[static_cast<size_t>(m_slot)] && App().GetYesNo().Open(kDeleteQuestion))
            m_action = kDeleteAction;
    }
}

void CSaveLoad::OnSlotClick(int slot) {
    // The first click selects, the second acts.
    if (slot != m_slot) {
        m_slot = slot;
        return;
    }
    CYesNoManager& dialog = App().GetYesNo();
    // On a load screen a second click on an empty slot does nothing.
    const bool used = m_used[static_cast<size_t>(slot)];
    if (m_mode == kSaveMode) {
        // An empty slot takes the save at once: the next update sees the answer yes.
        if (used)
            dialog.Open(kOverwriteQuestion);
        else
            dialog.m_answer = CYesNoManager::kYes;
        m_action = kSaveAction;
    } else if (used && dialog.Open(kLoadQuestion)) {
        m_action = kLoadAction;
    }
}

int CSaveLoad::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The right-button settings carry state numbers of their own; this stops the build if the
    // State enum is renumbered without them.
    static_assert(kRightButtonOfSaveLoad.firstState == kRunning &&
                  kRightButtonOfSaveLoad.closeState == kClosing);
    return WndProcClosingOnRight(hwnd, msg, wParam, lParam, kRightButtonOfSaveLoad);
}

void CSaveLoad::ReleaseSurfaces() {
    background_.Release();
    chips_.Release();
    preview_.Release();
    for (CDirectDrawSurface& thumbnail : thumbnails_)
        thumbnail.Release();
    previewSlot_ = -1;
}
