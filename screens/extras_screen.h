#pragma once
// What the extras screens share: the title opens them with no owner, they fade in over what the
// title showed, hand plays to the scene as replays (the return to the title opens the screen
// again), and start the title again when they close.

#include <string_view>

#include "screens/screen_base.h"

class CGameMain;

class CExtrasScreen : public CScreenBase {
public:
    // The end of the screen's fades: the screen runs again, and the scene forgets the replay it
    // came back from (its scene variables are cleared). Answers 1.
    int Resume();

protected:
    static CGameMain& Scene();
    // Fades from what the back surface shows to `first`, resumed by Resume; false when the fade
    // was refused (the screen then goes on running).
    bool FadeIn(CDirectDrawSurface& first);
    // Starts `script` as a replay of extras mode `mode` and leaves the run.
    void StartReplay(std::string_view script, int mode);
    // The title's music on system channel 1, unless that channel plays already.
    static void PlayTitleMusic();
    // The title again, with its menu at once.
    static void RestartTitle();
    // Phase 0: the row from 1 to `last` of `layout` under the mouse, none while the yes/no
    // dialog asks.
    template <size_t Limit>
    void HoverOver(const LayoutTable<Limit>& layout, int last) {
        m_hover = 0;
        if (IsDialogShown())
            return;
        const auto [x, y] = MousePos();
        m_hover = layout.HoverRow(1, last, x, y);
    }
};
