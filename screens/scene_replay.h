#pragma once
// The scene replay of the extras: pages of cells, each a scene that can be played again once one
// of the script variables listed for it is 1. A click starts the scene's script as a replay; the
// return to the title brings the player back here, on the same page. The title opens it with no
// owner; closing it starts the title again.

#include "screens/cell_grid_screen.h"
#include "velmora_game/game_texts.h"

class CModeScene : public CCellGridScreen {
public:
    static constexpr int kPagesShown = 2;
    // Five pages of cells of up to 20 variables; a page's cell lines beyond 25 are passed over.
    static constexpr CellListForm kListForm = {5, 20, false, false};

    enum State { kFadeIn = 0, kRun = 1, kClosing = 2, kFinishing = 3 };

    CModeScene();

    // 0 when the screen runs already; else it opens on the first page (`first` 1) or on the page
    // last shown, and answers 1.
    int Open(CTask* owner, EndCallback callback, int first);
    int IsUnlocked(int page, int cell) const override;

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The cell last started: with the page, the replayed scene the scripts are told of.
    int m_chosen = 0;

private:
    void Update();
    void OnClose() override;
    void OnCell(int cell) override;
};
