#pragma once
// The one modal question of the game (quit, return to title, load, overwrite, ...). Callers get
// no callback: they watch m_shown and read m_answer (1 yes, 3 no) once it has dropped to 0.
// While it is up it dims the frame below, fades its panel in and out over six frames each, and
// takes every key and left-button message.

#include <array>

#include "engine/direct_draw_surface.h"
#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

// One part of the dialog: its size, the sources of its normal, hover and pressed looks in the
// button sheet, and its place (on screen for the panel, inside the panel for a button).
struct YesNoPart {
    int valid = 0;
    int w = 0;
    int h = 0;
    int normalX = 0;
    int normalY = 0;
    int hoverX = 0;
    int hoverY = 0;
    int pressedX = 0;
    int pressedY = 0;
    int dx = 0;
    int dy = 0;
};

struct YesNoLayout {
    static constexpr int kPanel = 0;
    static constexpr int kYes = 1;
    static constexpr int kSpare = 2;
    static constexpr int kNo = 3;

    // The buttons are drawn onto the panel by the sheet's alpha, never copied with it.
    std::array<YesNoPart, 4> parts{};
};

class CYesNoManager : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0xB0000000u;
    static constexpr int kYes = 1;
    static constexpr int kNo = 3;
    static constexpr int kFadeStep = 50;

    CYesNoManager();

    // Asks question `type`; 1 when it was asked or answered, 0 when a question is already
    // shown. With the player's confirmations switched off, types 0 to 9 answer yes at once.
    int Open(int type);

    // The frame: dims the screen, fades the panel, hit-tests the buttons and takes the answer.
    void Update();
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_shown = 0;
    int m_decided = 0;
    int m_clicked = 0;
    int m_moved = 0;
    int m_answer = 0;
    // Counts the questions asked or answered, so that each caller can tell its own answer.
    int m_asked = 0;
    int m_alpha = 0;
    CDirectDrawSurface m_panel;
    CDirectDrawSurface m_sheet;
    YesNoLayout m_layout;

private:
    // The part's rectangle on screen.
    bool Holds(const YesNoPart& part, int x, int y) const;
    void DrawButton(CDirectDrawSurface& back, const YesNoPart& part, bool hovered);
    void Hide();
};
