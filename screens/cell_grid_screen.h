#pragma once
// The page of 25 thumbnail cells that the CG gallery and the scene replay share: the page built
// from the list on the screen's background (thumbnails for unlocked cells, the lock tile for
// locked ones), the previous, next and close buttons, the page number and the hover thumbnail.
//
// Layout rows: 1 previous page, 2 next page, 3 close, 4 to 28 cells 0 to 24, 29 the lock tile's
// source (not a button). Cell n of the list (n = page x 25 + cell) has its thumbnail at
// ((n mod 5) x w, (n / 5) x h) of the thumbnail sheet, w x h being its row's size, and its hover
// thumbnail the sheet's hover offset lower.

#include <string_view>

#include "engine/direct_draw_surface.h"
#include "screens/extras_cells.h"
#include "screens/extras_screen.h"

struct CellGridLook {
    const char* layout;
    const char* chips;
    const char* background;
    const char* thumbs;
    const char* list;  // with %d for the group counted from 1
    int hoverOffsetY;
    int pagesShown;
};

class CCellGridScreen : public CExtrasScreen {
public:
    static constexpr int kRowPrevious = 1;
    static constexpr int kRowNext = 2;
    static constexpr int kRowClose = 3;
    static constexpr int kFirstCellRow = 4;
    static constexpr int kLastCellRow = 28;
    static constexpr int kLockRow = 29;

    // Reads the list (group + 1) and composes page `page` of it.
    void BuildPage(int group, int page);
    virtual int IsUnlocked(int page, int cell) const = 0;
    const ExtrasCell& CellOf(int page, int cell) const { return m_list.At(page, cell); }

    int m_group = -1;  // -1 before the first page was built
    int m_page = 0;
    int m_cell = 0;  // the last hovered unlocked cell

protected:
    CCellGridScreen(CellGridLook look, CellListForm form);

    // The steps of Open both screens share: 0 when the screen runs already. `first` 1 starts on
    // the first page, else on the page last shown.
    int OpenGrid(CTask* owner, EndCallback callback, int first);
    // Phase 0: the row under the mouse, none while the yes/no dialog asks.
    void HitTest();
    // The page, its number, the buttons, the hover thumbnail; then the click is acted on.
    void DrawGrid(CDirectDrawSurface& target);
    // What a click on row 3 or on a used, unlocked cell does.
    virtual void OnClose() = 0;
    virtual void OnCell(int cell) = 0;
    void ReleaseSurfaces() override;
    // The end of a closed grid: the screen's own sounds stop, the title's music comes back.
    void FinishWithTitleMusic();
    // The rule of a variables cell: one of its variables is exactly 1.
    static bool AnyVariableIsOne(const ExtrasCell& cell);

    const CellGridLook m_look;
    LayoutTable<29> m_layout;
    CCellList m_list;
    CDirectDrawSurface m_pagePicture;
    CDirectDrawSurface m_chips;
    CDirectDrawSurface m_thumbs;

private:
    void DoAction(int row);
    void TurnPage(int step);
    // The sheet's source of cell `cell` of the current page.
    std::pair<int, int> ThumbOf(int cell) const;
};
