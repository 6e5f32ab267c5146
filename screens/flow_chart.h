#pragma once
// The flow chart of the story's branches: five pages of route nodes, one per part of the story,
// switched by tabs. A node shows once the script variables that stand for it say the player has
// reached it; opened from a play, the node where the play stands is drawn pressed. Tabs and
// nodes are the rows of "system7-1.lib", each naming the chip sheet it is drawn from.

#include "engine/direct_draw_surface.h"
#include "screens/story_screen.h"
#include "velmora_game/game_texts.h"

class CVariableList;

// Where a node stands in the story: the "flow_page" and "flow_no" of the play that reached it.
struct FlowNode {
    int page = 0;
    int number = 0;
};

class CFlow : public CStoryScreen {
public:
    static constexpr uint32_t kOpenPriority = 0x90000000u;
    static constexpr int kRows = 227;
    static constexpr int kPages = 5;
    static constexpr int kCloseRow = 6;

    CFlow();

    // `fromStart` 1 (the title) shows the first page and no current node; 0 (the play) shows
    // the page of "flow_page". 0 when the chart already runs.
    int Open(CTask* owner, EndCallback callback, int fromStart);

    // Whether layout row `row` shows, by the variables that stand for it: the first must be
    // exactly 1 and a second, where the row names one, not 0.
    static bool IsNodeVisible(int row, const CVariableList& variables);
    // The place in the story that row `row` stands for; page 0 for rows that stand for none.
    static FlowNode NodeOf(int row);
    // The row is where the play stands: only when the play opened the chart.
    bool IsCurrentNode(int row) const;
    // The first and last node rows of `page` (0 to 4); none (last before first) for others.
    static std::pair<int, int> NodeRowsOf(int page);

    // Phase 0: the title question, then the tab under the mouse.
    void Update();
    // Phase 1: the fades, the page, the tabs' clicks and the close.
    void Run();

    int m_page = 0;
    LayoutTable<kRows> m_layout;
    CDirectDrawSurface m_pageBackground;
    CDirectDrawSurface m_icons;
    CDirectDrawSurface m_lines;
    CDirectDrawSurface m_buttons;

private:
    // The chip sheets and the pictures of the page shown.
    void LoadPageImages();
    void Draw(CDirectDrawSurface& target) override;
    CDirectDrawSurface& SheetOf(const LayoutRow& row);
    // Fades to the page as Draw draws it, the scene's foreground out while it shows.
    void FadeToPage();
    void ReleaseSurfaces() override;
};
