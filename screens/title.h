#pragma once
// The title screen with its intro: the first screen of the game and the place every play
// returns to. The intro shows the brand logo (or the logo movie) and two warnings while the
// attention voice plays, then the title picture is built button by button and the menu of nine
// buttons runs with the title music. Unlike the other screens its state machine runs in
// phase 0; phase 1 only draws.

#include "engine/direct_draw_surface.h"
#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CTitle : public CScreenBase {
public:
    static constexpr int kButtonCount = 9;
    // The menu's buttons, as the rows of "system4.lib".
    enum Button {
        kNewGame = 1,
        kLoad = 2,
        kPrologueSkip = 3,
        kSettings = 4,
        kFlowChart = 5,
        kGallery = 6,
        kReplay = 7,
        kMusicMode = 8,
        kQuit = 9,
    };
    // The states the intro runs through to the menu, and the menu's own.
    enum State {
        kFirstIntroState = 1,
        kLastSkippableState = 14,
        kMenuBuildState = 18,
        kMenuMusicState = 19,
        kMenuState = 20,
        kBackFromLoadState = 25,
    };
    // System-sound channels: 0 and 1 music, 2 effects and voice.
    static constexpr int kMusicChannel = 1;
    static constexpr int kEffectChannel = 2;

    CTitle();

    // Opens the title, with its intro when `skipIntro` is 0, else at the menu. Answers 1 when
    // the button sheet was loaded.
    int Start(int skipIntro);
    // Phase 0: the state machine. Phase 1: the current picture and, in the menu, the buttons.
    void Update();
    void Draw();

    // Leaves the run for a play started from elsewhere (a test, the debug tools): the fade or
    // wait it waits for ends without calling it back, its intro's movie and voice stop and the
    // fades take clicks again. Nothing when the title is not under way.
    void Leave();

    // Starts the title music on its channel unless it already plays.
    int PlayTitleBgm();
    // Whether menu button `button` (1 to 9) may be chosen, from the script's global variables.
    bool IsAvailable(int button) const;

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    int m_moved = 0;
    LayoutTable<kButtonCount> m_layout;
    CDirectDrawSurface m_composition;  // the picture the next cross-fade shows
    CDirectDrawSurface m_fadeSource;   // the screen as the cross-fade starts
    CDirectDrawSurface m_background;   // the current intro picture or the title picture
    CDirectDrawSurface m_chips;        // the buttons' looks

protected:
    void ReleaseSurfaces() override;

private:
    void RunState();
    void RunMenu();
    // The intro jumps to the menu on a click once it has been seen in full.
    bool SkipRequested() const;
    void UpdateHover();

    void ShowPicture(const char* name, uint32_t ms);
    // Each answers true when the title left the run for the fade or wait; a fade or wait that
    // did not start leaves it running, and the next state follows on the next frame.
    bool CrossToComposition(uint32_t ms);
    bool Wait(uint32_t ms);
    // The background into `target`, with the menu on it in the menu state or when asked.
    void Compose(CDirectDrawSurface& target, bool withMenu);
    // The first `buttons` buttons of the menu in their current looks, green keyed.
    void DrawButtons(CDirectDrawSurface& target, int buttons);
    void PlayEffect();
    void StopMusic(int ms);
    // Hands over to `opened` (the answer of a screen's opener): the title leaves the run and
    // comes back in `resumeState`; a screen that did not open leaves the menu as it was.
    bool HandOver(int opened, int resumeState);
    void StartPlay(const char* script, const std::string& save);
    // The music for an extras screen of the title's (the CG gallery and the scene replay).
    void PlayExtrasMusic();

    // The task whose end resumes the title (its click flag asks for the skip), or null.
    CScreenTask* m_waitingOn = nullptr;
    int m_moviesOn = 0;
    // The title music was heard playing since it was last started: only its end, not a sound
    // that never started, plays the intro again.
    bool m_musicHeard = false;
};
