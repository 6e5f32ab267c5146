#pragma once
// The backlog screen: the messages that have left the message windows, up to five at a time
// over a still of the game, each with its speaker and a button that plays its voices again.
// The player scrolls with four buttons, a thumb on its track, Page Up and Page Down and the
// wheel; scrolling past the newest entry or a right click closes it.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class BacklogStore;

// One shown entry: its band on the screen and its voice button.
struct BacklogLine {
    static constexpr int kVoices = 5;

    int x = 0;
    int y = 0;  // top of the entry's band
    int w = 0;
    int h = 0;
    int voiceX = 0;  // 0 when the entry has no voice
    int voiceY = 0;
    std::array<std::array<char, 32>, kVoices> voices{};
};

class CHistory : public CScreenBase {
public:
    static constexpr int kShownEntries = 5;
    static constexpr int kRecords = 20;
    static constexpr int kFirstEntryY = 92;
    // An entry whose lines would reach below this is cut at its last line that fits.
    static constexpr int kTextBottom = 737;
    static constexpr int kEntryWidth = 700;
    static constexpr int kButtonX = 958;
    static constexpr int kButtonW = 24;
    static constexpr int kScrollH = 31;
    static constexpr int kTrackY = 130;
    static constexpr int kTrackH = 499;
    static constexpr int kThumbH = 26;
    // The thumb's range of travel down the track.
    static constexpr int kThumbTravel = 473;
    static constexpr int kFirstVoiceChannel = 4;

    CHistory();

    // 0 when the backlog is empty or the screen runs; else the screen opens over a still of
    // the scene, with only the newest entry shown, and answers 1.
    int Open(CTask* owner, EndCallback callback);
    // The number of entries the scene's backlog holds.
    int GetEntryCount() const;

    // Phase 0: the question to return to the title, answered while the backlog is up.
    void WatchTitleQuestion();
    // Phase 1: the states below.
    void Step();
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    enum State { kFadeIn = 0, kRunning = 1, kClosing = 2, kFinishing = 3 };

    int m_count = 0;
    int m_top = 0;  // the entry shown first; m_count shows the empty page past the newest
    int m_dragging = 0;
    int m_thumbActive = 0;
    std::array<BacklogLine, kRecords> m_entries{};
    CDirectDrawSurface m_backdrop;
    CDirectDrawSurface m_chips;
    CDirectDrawSurface m_textLayer;

protected:
    void ReleaseSurfaces() override;

private:
    // The text layer laid out again from m_top.
    void Redraw();
    void LayoutEntries();
    // m_top moved to `top` (kept inside 0..m_count); the text is laid out again only when
    // the shown page changes.
    void ShowFrom(int top);
    // The page past the newest entry closes the screen when asked to go further.
    void ScrollDown();
    void Draw(CDirectDrawSurface& target);
    // The scroll button at `y` in its look; a click on it scrolls by `step`.
    void DrawScrollButton(CDirectDrawSurface& target, int y, int sourceY, int step, int mouseX,
                          int mouseY);
    void DrawVoiceButton(CDirectDrawSurface& target, const BacklogLine& line, int mouseX,
                         int mouseY);
    void PlayVoices(const BacklogLine& line);
    int ThumbY() const;
    void FollowThumb(int mouseX, int mouseY);
    // The ring slot of entry `entry`, entries numbered oldest first.
    int SlotOf(const BacklogStore& store, int entry) const;
    // The scene behind the screen, as its movie rules want it.
    void RenderScene(CDirectDrawSurface& target);
};
