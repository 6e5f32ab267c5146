#pragma once
// The save and load screen: ten pages of ten slots, each shown by the thumbnail of its save, the
// summary of the slot under the mouse, page buttons, a delete button for each slot, and the
// yes/no questions before a load, an overwrite and a delete. The first click on a slot selects
// it, the second acts on it. Opened by the scene (save or load: the scene is then ended until
// the screen closes and fades back to it) or by the title (load only: the screen only remembers
// the chosen save, and the title starts it once the screen has closed).

#include <array>
#include <string>

#include "engine/direct_draw_surface.h"
#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CSaveLoad : public CScreenBase {
public:
    static constexpr int kSaveMode = 0;
    static constexpr int kLoadMode = 1;
    static constexpr int kPages = 10;
    static constexpr int kSlots = 10;

    // Rows of the button table "system5-1.lib".
    static constexpr int kRowPrevious = 1;
    static constexpr int kRowNext = 2;
    static constexpr int kRowClose = 3;
    static constexpr int kRowFirstDelete = 4;
    static constexpr int kRowFirstSlot = 14;
    static constexpr int kRowCount = 23;

    // The action that waits for the yes/no answer.
    enum Action { kNoAction = 0, kLoadAction = 1, kSaveAction = 2, kDeleteAction = 3 };
    enum State { kFadingIn = 0, kRunning = 1, kClosing = 2, kFinishing = 3 };

    // The questions asked before each action.
    static constexpr int kLoadQuestion = 5;
    static constexpr int kOverwriteQuestion = 7;
    static constexpr int kDeleteQuestion = 8;

    // Where the chip sheet holds the empty slot's picture and the page numbers, and where they
    // go on screen.
    static constexpr int kEmptySlotX = 192;
    static constexpr int kEmptySlotY = 56;
    static constexpr int kPageNumberSize = 56;
    static constexpr int kPageNumberX = 770;
    static constexpr int kPageNumberY = 14;
    static constexpr int kPreviewX = 156;
    static constexpr int kPreviewY = 486;

    CSaveLoad();

    // 0 when the screen already runs (nothing changes). Else it opens in `mode` (kSaveMode,
    // kLoadMode) on the page and slot last confirmed, fades in over what the screen shows, and
    // answers 1; `callback` is called on `owner` when it has closed.
    int Open(int mode, CTask* owner, EndCallback callback);
    // The save the player chose on a load screen that the title opened; 1 with its file name in
    // `name`, else 0 with `name` empty.
    int GetRequestedLoadFile(std::string& name) const;
    // The file of slot `slot` on page `page`: "save%d.sav" with page x 10 + slot.
    static std::string SlotFileName(int page, int slot);

    // Phase 0: the answered question's action, then the hover.
    void Update();
    // Phase 1: the state machine and the drawing.
    void Run();
    // The base's left button; a right-button release closes the screen unless the dialog asks.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_mode = kSaveMode;
    int m_page = 0;
    int m_slot = 0;
    int m_action = kNoAction;
    int m_requestedLoad = 0;
    std::string m_requestedName;
    // Slot k of the page shown holds a whole save (a short or damaged file shows as empty).
    std::array<bool, kSlots> m_used{};

protected:
    void ReleaseSurfaces() override;

private:
    // The thumbnails of `page` and which of its slots hold a save.
    void LoadPage(int page);
    // The action the player confirmed, on the selected slot.
    void CarryOut();
    void Draw(CDirectDrawSurface& target);
    void OnButtonClick();
    void OnSlotClick(int slot);
    // The mouse on the logical screen, (0, 0) while the dialog asks, so that nothing is hovered.
    std::pair<int, int> Mouse() const;
    const LayoutLook& SlotRect(int slot) const;

    LayoutTable<kRowCount> buttons_;
    // The slot frames: read with the buttons, drawn by nothing (the thumbnails fill the slots).
    LayoutTable<kRowCount> frames_;
    CDirectDrawSurface background_;
    CDirectDrawSurface chips_;
    CDirectDrawSurface preview_;
    std::array<CDirectDrawSurface, kSlots> thumbnails_;
    // The slot whose summary the preview holds, -1 for none: a summary is read from its file
    // once, not every frame.
    int previewSlot_ = -1;
};
