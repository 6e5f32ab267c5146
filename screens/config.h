#pragma once
// The settings screen, opened from the title menu and over the scene. It edits a working copy of
// the player's options with radio rows, rows of ten boxes and colour sliders, shows a preview of
// the message window, and writes the copy back into the options on every click, so that the
// display mode and the volumes change at once. On closing it writes the settings file and, over
// the scene, brings the message windows and a looping movie up to date.
// The application creates it at start-up with the rest of its roster.

#include "engine/direct_draw_surface.h"
#include "game/option_block.h"
#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CGameMain;

// Copies every field the settings screen edits (all but the run-time skip and auto state and the
// save screen's last page and slot) from `from` into `to`.
void CopySettings(const OptionBlock& from, OptionBlock& to);

class CConfig : public CScreenBase {
public:
    static constexpr int kRowCount = 21;

    // The rows of "system3-1.lib" with a job of their own.
    static constexpr int kRowFullScreen = 5;
    static constexpr int kRowWindow = 6;
    static constexpr int kRowDefaults = 18;
    static constexpr int kRowClose = 19;
    static constexpr int kRowWide = 20;
    static constexpr int kRowTitle = 21;

    // The states of the screen.
    static constexpr int kFadeIn = 0;
    static constexpr int kRunning = 1;
    static constexpr int kClosing = 3;
    static constexpr int kFinishing = 4;

    // A row of ten boxes: box k (1 to 10) at x + 29 (k - 1), 24 x 24.
    static constexpr int kBoxSize = 24;
    static constexpr int kBoxStep = 29;
    static constexpr int kBoxCount = 10;
    // A colour slider: 324 x 16 at x 650.
    static constexpr int kSliderX = 650;
    static constexpr int kSliderWidth = 324;
    static constexpr int kSliderHeight = 16;
    // Where the message-window preview sits.
    static constexpr int kPreviewX = 647;
    static constexpr int kPreviewY = 378;

    CConfig();

    // 0 when the screen already runs; else it opens over what the screen shows (the copy taken
    // from the options, the defaults, its pictures and layout) and answers 1.
    int Open(CTask* owner, EndCallback callback);

    // The copy into the options (a volume of 1, the first box, is stored as silence), then the
    // display mode and the volumes.
    void Apply();

    // Phase 0: the pending title question, the row under the mouse, the title's music.
    void Update();
    // Phase 1: the fade in, the run, the close and the finish.
    void UpdateStates();
    // One frame of the run onto `target`: the rows, boxes, sliders and preview, and the click.
    void Draw(CDirectDrawSurface& target);

    // The right button closes the screen (unless the yes/no dialog asks); the left as every
    // screen's.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    OptionBlock m_work;
    OptionBlock m_defaults;
    CDirectDrawSurface m_snapshot;
    CDirectDrawSurface m_backdrop;
    CDirectDrawSurface m_chips;
    CDirectDrawSurface m_preview;
    LayoutTable<kRowCount> m_layout;

protected:
    void ReleaseSurfaces() override;

private:
    // The game darkened behind the screen's background.
    void BuildBackdrop();
    // The message window in the copy's window colour and opacity, with a line of text in its
    // read-text colour; left empty without its picture.
    void BuildPreview();
    // Row `row` in its look: the selected row of a radio group as hovered, pressed while held.
    void DrawRow(CDirectDrawSurface& target, int row, bool selected);
    void DrawRadioRows(CDirectDrawSurface& target);
    // The display rows follow the display, which may have switched outside the screen; answers
    // the row to show selected.
    int DisplayRow();
    void ActOnRow(int row);
    void RestoreDefaults();
    // Clicks on the box rows and sliders at (x, y); the box rows drawn with `shown`'s values.
    void UpdateBoxes(CDirectDrawSurface& target, OptionBlock& shown, int x, int y);
    void UpdateSliders(CDirectDrawSurface& target, int x, int y);
    // Over the scene, on closing: the windows' colours and frame and the looping movie.
    void RefreshScene(CGameMain& scene);
};
