#pragma once
// The music mode of the extras: up to 17 entries of "サウンドリスト.csv", each a music file, a
// movie or a script, with play, stop, pause and loop buttons. An entry plays by its extension:
// Ogg Vorbis on system-sound channel 1, MPEG through the movie player from "movie\", a script as a
// replay. The title opens it with no owner; closing it starts the title again.

#include <array>
#include <string>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "screens/extras_screen.h"
#include "velmora_game/game_texts.h"

class CModeSound : public CExtrasScreen {
public:
    static constexpr int kListLimit = 30;
    static constexpr int kRowPlay = 1;
    static constexpr int kRowStop = 2;
    static constexpr int kRowPause = 3;
    static constexpr int kRowLoop = 4;
    static constexpr int kRowClose = 5;
    static constexpr int kFirstEntryRow = 6;
    static constexpr int kLastEntryRow = 22;

    enum State { kFadeIn = 0, kRun = 1, kClosing = 2, kFinishing = 3 };

    struct SoundEntry {
        int used = 0;
        std::string file;
    };

    CModeSound();

    // 0 when the music mode runs already; else it opens with nothing selected and the loop on,
    // and answers 1.
    int Open(CTask* owner, EndCallback callback);
    // The list as the text of "サウンドリスト.csv" holds it (cleared first).
    void ParseList(std::string_view text);
    // What a click on `row` does.
    void DoAction(int row);

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    const SoundEntry& Entry(int n) const { return m_list[static_cast<size_t>(n)]; }

    int m_selected = -1;
    int m_loop = 1;

private:
    void HitTest();
    void Update();
    void Draw(CDirectDrawSurface& target);
    // Plays the selected entry by its file's extension.
    void PlaySelected();
    static bool IsMoviePlaying();
    static bool IsMusicPlaying();
    void ReleaseSurfaces() override;

    std::array<SoundEntry, kListLimit> m_list;
    LayoutTable<22> m_layout;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_chips;
};
