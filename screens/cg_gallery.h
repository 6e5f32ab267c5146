#pragma once
// The CG gallery of the extras: pages of cells, each a group of event pictures (unlocked by the
// pictures the player has seen) or a replay script (unlocked by script variables). A picture
// cell opens a full-screen viewer that steps through the group's seen pictures and scrolls a
// picture larger than the screen with the mouse; a script cell starts its replay. The title opens
// it with no owner; closing it starts the title again.

#include "screens/cell_grid_screen.h"
#include "velmora_game/game_texts.h"

class CModeCg : public CCellGridScreen {
public:
    static constexpr int kPagesShown = 4;
    static constexpr int kMaxRate = 20;
    // Six pages of cells of up to 64 names; a page's 26th cell line ends the list.
    static constexpr CellListForm kListForm = {6, 64, true, true};

    enum State { kFadeIn = 0, kRun = 1, kViewer = 2, kClosing = 3, kFinishing = 4 };

    CModeCg();

    // 0 when the gallery runs already; else it opens on the first page (`first` 1) or on the
    // page last shown, and answers 1.
    int Open(CTask* owner, EndCallback callback, int first);
    int IsUnlocked(int page, int cell) const override;
    // Shows the next picture of the cell `m_cell` from `m_pictureIndex` on, fading to it; 0 when
    // there is none (or it cannot be loaded).
    int NextPicture();

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_pictureIndex = 0;
    int m_moved = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_targetX = 0;
    int m_targetY = 0;
    double m_rateX = 0;
    double m_rateY = 0;

    // The picture the viewer shows.
    CDirectDrawSurface& Picture() { return m_picture; }

private:
    void Update();
    void OnClose() override;
    void OnCell(int cell) override;
    void ReleaseSurfaces() override;
    // The viewer's frame: a click steps on, else the picture follows the mouse.
    void RunViewer();
    void ScrollToMouse();
    // The picture from the shown offset, on black where it does not reach.
    void ComposeView();
    void BackToGrid();
    // Loads `name` and fades to it; 0 when it cannot be shown.
    int ShowPicture(const std::string& name);

    CDirectDrawSurface m_picture;
    // The viewer's screen: the picture from its offset, on black where it does not reach.
    CDirectDrawSurface m_view;
};
