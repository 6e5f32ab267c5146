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

// Copies row's `look` from `sheet` onto `target` at the row's place by the sheet's alpha.
void DrawLayoutLook(CDirectDrawSurface& target, CDirectDrawSurface& sheet, const LayoutRow& row,
                    LayoutLookIndex look);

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
    // The same with `resume` called at the fade's end in place of Restart.
    bool FadeTo(CDirectDrawSurface& next, EndCallback resume);

    // The left button held and released, with the release ignored under the yes/no dialog.
    // Answers what the base receiver answers.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_clicked = 0;
    int m_held = 0;
    int m_state = 0;
    int m_hover = 0;

protected:
    // Lets go of the pictures the screen holds while it is open.
    virtual void ReleaseSurfaces() {}

    // True while the yes/no dialog asks its question.
    static bool IsDialogShown();
    // The mouse position on the logical screen.
    static std::pair<int, int> MousePos();

private:
    void StartOpen(uint32_t priority);
};
