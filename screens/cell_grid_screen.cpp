/*
 * Composes a page of cells into one picture when the page is opened or turned, then copies that
 * picture to the target on each drawn frame and lays the number, buttons and hover thumbnail over
 * it. OpenGrid loads the layout and the sheets first, because BuildPage takes its places and
 * sources from them. HitTest chooses the hovered row, and DrawGrid both draws it and sends a click
 * to it. The derived screen decides what is unlocked and what a click on a cell or on close does.
 */
#include "screens/cell_grid_screen.h"

#include <algorithm>
#include <cstdio>

#include "engine/blit/blitters.h"
#include "game/game_app.h"
#include "game/variable_list.h"
#include "scene/game_main.h"

CCellGridScreen::CCellGridScreen(CellGridLook look, CellListForm form)
    : m_look(look), m_list(form) {}

int CCellGridScreen::OpenGrid(CTask* owner, EndCallback callback, int first) {
    if (!OpenWith(owner, std::move(callback)))
        return 0;
    m_layout.Load(m_look.layout);
    if (first == 1) {
        m_group = -1;
        m_page = 0;
    }
    m_cell = 0;
    g_pGameApp->LoadSurface(m_look.chips, m_chips, nullptr);
    g_pGameApp->LoadSurface(m_look.background, m_pagePicture, nullptr);
    g_pGameApp->LoadSurface(m_look.thumbs, m_thumbs, nullptr);
    // A screen that has built no page yet still has m_group at -1, so even an opening with `first`
    // 0 falls back to the first page.
    if (first == 1 || m_group < 0)
        BuildPage(0, 0);
    else
        BuildPage(m_group, m_page);
    return 1;
}

std::pair<int, int> CCellGridScreen::ThumbOf(int cell) const {
    const LayoutLook& place = m_layout[kFirstCellRow + cell].looks[kLookNormal];
    // The sheet runs on across pages in rows of five: page 1, cell 7 gives n = 32, so column 2 and
    // row 6 of the sheet.
    const int n = m_page * CCellList::kCellsPerPage + cell;
    return {(n % 5) * place.w, (n / 5) * place.h};
}

void CCellGridScreen::BuildPage(int group, int page) {
    m_group = group;
    m_page = page;
    char list[64];
    std::snprintf(list, sizeof list, m_look.list, group + 1);
    m_list.Load(list);
    // An empty cell shows the background as it was drawn, not what the last page left there.
    CDirectDrawSurface fresh;
    g_pGameApp->LoadSurface(m_look.background, fresh, nullptr);
    const LayoutLook& lock = m_layout[kLockRow].looks[kLookNormal];
    for (int cell = 0; cell < CCellList::kCellsPerPage; ++cell) {
        const LayoutLook& place = m_layout[kFirstCellRow + cell].looks[kLookNormal];
        const ExtrasCell& entry = m_list.At(page, cell);
        if (!entry.IsUsed()) {
            m_pagePicture.BitBlt(place.x, place.y, place.w, place.h, fresh, place.x, place.y,
                                 blit::kModeOpaque);
        } else if (IsUnlocked(page, cell)) {
            const auto [sx, sy] = ThumbOf(cell);
            m_pagePicture.BitBlt(place.x, place.y, place.w, place.h, m_thumbs, sx, sy,
                                 blit::kModeOpaque);
        } else {
            m_pagePicture.BitBlt(place.x, place.y, place.w, place.h, m_chips, lock.srcX, lock.srcY,
                                 blit::kModeAlpha);
        }
    }
}

void CCellGridScreen::FinishWithTitleMusic() {
    Scene().StopSystemSound(0, 0);
    Scene().StopSystemSound(1, 0);
    PlayTitleMusic();
    Finish();
}

void CCellGridScreen::HitTest() {
    HoverOver(m_layout, kLastCellRow);
}

void CCellGridScreen::DrawGrid(CDirectDrawSurface& target) {
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_pagePicture, 0, 0,
                  blit::kModeOpaque);
    // The number tiles stand side by side, 56 wide, so page 2 is taken from x 112.
    target.BitBlt(776, 12, 56, 56, m_chips, m_page * 56, 0, blit::kModeAlpha);
    for (int row = kRowPrevious; row <= kRowClose; ++row) {
        const LayoutLookIndex look = LookOf(true, m_hover == row, m_held == 1);
        // A look the sheet does not have is marked by a source x of -1.
        if (m_layout[row].looks[look].srcX != -1)
            DrawLayoutLook(target, m_chips, m_layout[row], look);
    }
    if (m_hover >= kFirstCellRow && m_hover <= kLastCellRow) {
        const int cell = m_hover - kFirstCellRow;
        if (m_list.At(m_page, cell).IsUsed() && IsUnlocked(m_page, cell)) {
            const LayoutLook& place = m_layout[m_hover].looks[kLookNormal];
            const auto [sx, sy] = ThumbOf(cell);
            target.BitBlt(place.x, place.y, place.w, place.h, m_thumbs, sx,
                          sy + m_look.hoverOffsetY, blit::kModeOpaque);
            m_cell = cell;
        }
    }
    // The click is acted on after the drawing, so a turned page appears from the next frame.
    // m_clicked is cleared after the action, so the click that opens a cell is not seen again by
    // the state it leads to.
    if (m_clicked == 1)
        DoAction(m_hover);
    m_clicked = 0;
}

void CCellGridScreen::TurnPage(int step) {
    // Adding pagesShown keeps the sum from going negative: back from page 0 with 4 pages, (0 - 1 +
    // 4) % 4 is 3, the last page.
    BuildPage(m_group < 0 ? 0 : m_group, (m_page + step + m_look.pagesShown) % m_look.pagesShown);
}

void CCellGridScreen::DoAction(int row) {
    if (row == kRowPrevious) {
        TurnPage(-1);
    } else if (row == kRowNext) {
        TurnPage(1);
    } else if (row == kRowClose) {
        OnClose();
    } else if (row >= kFirstCellRow && row <= kLastCellRow) {
        const int cell = row - kFirstCellRow;
        if (m_list.At(m_page, cell).IsUsed() && IsUnlocked(m_page, cell))
            OnCell(cell);
    }
}

void CCellGridScreen::ReleaseSurfaces() {
    m_pagePicture.Release();
    m_chips.Release();
    m_thumbs.Release();
}

bool CCellGridScreen::AnyVariableIsOne(const ExtrasCell& cell) {
    const CVariableList& variables = g_pGameApp->GetVariables();
    // With no names any_of answers false, so such a cell stays locked.
    return std::any_of(cell.names.begin(), cell.names.end(),
                       [&](const std::string& name) { return variables.GetValue(name) == 1; });
}
