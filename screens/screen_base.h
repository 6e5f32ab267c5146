#pragma once
// What every screen of the game shares: the button layout tables read from the ".lib" files of
// the system archive, the hover rule and the choice of a button's look, and the screen base with
// its open, fade and close steps and the receiver that turns mouse buttons into flags.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/screen_task.h"

class CDirectDrawSurface;

// One look of a button: where it is taken from in the chip sheet and where it goes on screen.
struct LayoutLook {
    int srcX = 0;
    int srcY = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

enum LayoutLookIndex { kLookNormal = 0, kLookHover = 1, kLookPressed = 2, kLookDisabled = 3 };

// One button of a layout table: the four looks share one rectangle; `sheet` picks the chip
// sheet where a screen has more than one.
struct LayoutRow {
    std::array<LayoutLook, 4> looks;
    int sheet = 0;
};

// How a layout file's lines are laid out: the full form with four sources, or the slot-frame
// form with only the normal look's source.
enum class LayoutForm { kButtons, kFrames };

// Parses the unscrambled text of a layout file into `rows` (row 0 is never written; everything is
// zeroed first). Line 1 is a header, line 2 is skipped, then each line is one row, up to
// rows.size() - 1 rows; lines beyond are ignored. Answers the number of rows read.
int ParseLayoutRows(std::string_view text, std::span<LayoutRow> rows, LayoutForm form);

// Reads layout file `name` of the system archive into `rows`; a file that cannot be read leaves
// every row zero (no button is hit), so the screen opens all the same. 1 when read.
int LoadLayoutRows(std::string_view name, std::span<LayoutRow> rows,
                   LayoutForm form = LayoutForm::kButtons);

// The hover rule: the highest-numbered row of first..last whose rectangle holds (x, y), 0 for
// none. A missing row (no width or height) is never hit.
int HoverRowOf(std::span<const LayoutRow> rows, int first, int last, int x, int y);

// The look a button shows: disabled when it is not available, normal when the mouse is not over
// it, pressed while the button is held over it, hover otherwise.
LayoutLookIndex LookOf(bool available, bool hovered, bool held);

// Copies row's `look` from `sheet` onto `target` at the row's place, by the sheet's alpha unless
// another blit mode is given.
void DrawLayoutLook(CDirectDrawSurface& target, CDirectDrawSurface& sheet, const LayoutRow& row,
                    LayoutLookIndex look, int mode = 2);

// A layout table of `Limit` rows and the always-zero row 0.
template <size_t Limit>
struct LayoutTable {
    static constexpr int kLimit = static_cast<int>(Limit);
    std::array<LayoutRow, Limit + 1> rows{};

    int Load(std::string_view name, LayoutForm form = LayoutForm::kButtons) {
        return LoadLayoutRows(name, rows, form);
    }
    const LayoutRow& operator[](int row) const { return rows[static_cast<size_t>(row)]; }
    int HoverRow(int first, int last, int x, int y) const {
        return HoverRowOf(rows, first, last, x, y);
    }
};

// How a screen's right button closes it. A taken button is swallowed: its release, unless the
// yes/no dialog is shown, moves the screen from a state of firstState..closeState - 1 to
// `closeState` (a close under way is not begun again). A button passed on goes to the base
// receiver as well, its release acting the same way.
struct RightButtonRule {
    int closeState = 0;
    bool taken = true;
    int firstState = 0;
};
// The settings, the flow chart and the affection screen close from state 3.
inline constexpr RightButtonRule kRightButtonOfSettings{3, true};
// The scene replay and the treasure collection close from state 2.
inline constexpr RightButtonRule kRightButtonOfExtras{2, true};
// The backlog closes from state 2.
inline constexpr RightButtonRule kRightButtonOfBacklog{2, true};
// The save and load screen closes from state 2, only once its fade-in is over (state 1), and
// passes its right button on.
inline constexpr RightButtonRule kRightButtonOfSaveLoad{2, false, 1};

// The base of the screens: the flags their receivers set and their state machines read, the
// open step and the 500 ms cross-fades in and out.
class CScreenBase : public CScreenTask {
public:
    static constexpr uint32_t kFadeMs = 500;

    // 0 when the screen already runs (nothing changes); else it starts with its flags cleared
    // and answers 1.
    template <typename Owner>
    int OpenWith(Owner* owner, int (Owner::*callback)(), uint32_t priority = kScreenPriority) {
        return OpenWith(static_cast<CTask*>(owner), CallbackOf(callback), priority);
    }
    int OpenWith(CTask* owner, EndCallback callback, uint32_t priority = kScreenPriority);
    bool IsOpen() const;

    // The forced close of the return to the title: a running screen forgets its owner and
    // callback, ends (calling nothing) and lets go of its pictures. 1 in every case.
    int Close();
    // The screen's own end: the owner is called back, then the pictures are let go.
    void Finish();

    // Cross-fades from what the back surface shows to `next` over 500 ms and leaves the run
    // until the fade ends; true when the fade started (a refused fade shows `next` at once and
    // the screen goes on running).
    bool FadeTo(CDirectDrawSurface& next);
    // The fade in of a screen the play can open: to `page` (drawn already; shown at once when
    // the fade is refused), the play's foreground taken out while the screen shows.
    void FadeInOverScene(CDirectDrawSurface& page);
    // Closing: over the play, a fade back to the play's current picture; from the title none.
    void FadeBackToScene();
    // The same with `resume` called at the fade's end in place of Restart.
    bool FadeTo(CDirectDrawSurface& next, EndCallback resume);

    // The left button held and released, with the release ignored under the yes/no dialog.
    // Answers what the base receiver answers.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_clicked = 0;
    int m_held = 0;
    int m_state = 0;
    int m_hover = 0;

    // The receiver of a screen whose right button closes it by `rule`; every other message as
    // WndProc takes it.
    int WndProcClosingOnRight(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                              RightButtonRule rule);

    // The scene's pending title question, the first thing each frame of a screen over the
    // scene: once the dialog is down the question is settled; true when that question (and no
    // later one) was answered yes and the play went back to the title (which closes the
    // screen), so the screen does nothing else this frame.
    static bool AnswerTitleQuestion();

protected:
    // Lets go of the pictures the screen holds while it is open.
    virtual void ReleaseSurfaces() {}

    // True while the yes/no dialog asks its question.
    static bool IsDialogShown();
    // True when the scene opened the screen (closing fades back to it).
    bool IsOwnedByScene() const;
    // The mouse position on the logical screen.
    static std::pair<int, int> MousePos();

private:
    void StartOpen(uint32_t priority);
};
