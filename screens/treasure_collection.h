#pragma once
// The treasure collection: the 100 treasures of the game in a scrolling grid of 4 rows of 5
// cells, each the treasure's picture once its variable "g_ts%03d" is 1 (else a picture of an
// item not yet found), the count of collected treasures, a background chosen by that count, and
// two bonus scripts for 50 and for all 100 treasures. Nothing in the game opens it but the return
// from its own bonus scripts.

#include <string_view>

#include "engine/direct_draw_surface.h"
#include "screens/extras_screen.h"
#include "velmora_game/game_texts.h"

class CModeRemix : public CExtrasScreen {
public:
    static constexpr int kTreasures = 100;
    static constexpr int kColumns = 5;
    static constexpr int kRowsShown = 4;
    static constexpr int kLastTop = 16;
    static constexpr int kThumbStep = 29;
    static constexpr int kLastThumbY = 470;
    static constexpr int kFirstBonus = 50;

    static constexpr int kRowUp = 1;
    static constexpr int kRowDown = 2;
    static constexpr int kRowCloseWithFade = 3;
    static constexpr int kRowClose = 4;
    static constexpr int kRowBonus1 = 5;
    static constexpr int kRowBonus2 = 6;

    enum State {
        kFadeIn = 0,
        kRun = 1,
        kClosing = 2,
        kFinishing = 3,
        kClosingWithFade = 4,
        kFinishingAfterFade = 5,
    };

    CModeRemix();

    // 0 when the screen runs already; else it opens at the top of the grid (`first` 1) or where
    // it was, counts the treasures and answers 1.
    int Open(CTask* owner, EndCallback callback, int first);
    // The background for `collected` treasures.
    static const char* CompletionPicture(int collected);
    // Whether bonus row 5 or 6 is there for `collected` treasures.
    static bool HasBonus(int row, int collected);
    // 1 when treasure `n` (1 to 100) was found: its variable is exactly 1.
    static int IsFound(int n);
    void DoAction(int row);

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_top = 0;
    int m_thumbY = 0;
    int m_dragging = 0;
    int m_grabX = 0;
    int m_grabY = 0;
    int m_collected = 0;

private:
    void HitTest();
    void Update();
    void Draw(CDirectDrawSurface& target);
    void DrawCell(CDirectDrawSurface& target, int row, int column);
    void DrawCount(CDirectDrawSurface& target);
    // The thumb drag; true when it took the frame (the click is not acted on).
    bool Drag(int mouseX, int mouseY);
    void ScrollTo(int top);
    void PlayBonus(std::string_view script);
    void ReleaseSurfaces() override;

    LayoutTable<6> m_layout;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_chips;
    CDirectDrawSurface m_treasures;
};
