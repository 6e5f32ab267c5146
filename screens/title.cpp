/*
 * Plays the intro, builds the menu picture button by button and runs the menu, as one state
 * machine stepped by Update while Draw paints the result. An intro state stores its successor,
 * then starts a fade or a wait that suspends the task until Restart. m_waitingOn remembers which
 * of the two that was, so that a click on it can skip the intro and Leave can cut it off. The menu
 * gives way to another screen by ending this task, with m_state set to where a restart goes on.
 */
#include "screens/title.h"

#include <string>

#include "engine/draw.h"
#include "engine/qlm_app.h"
#include "game/game_app.h"
#include "game/variable_list.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "presentation/movie_player.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "scene/sound_process.h"
#include "screens/cg_gallery.h"
#include "screens/config.h"
#include "screens/flow_chart.h"
#include "screens/music_mode.h"
#include "screens/save_load.h"
#include "screens/scene_replay.h"
#include "screens/time_wait.h"
#include "velmora_screens/title_texts.h"

namespace {

constexpr int kScreenW = CGameApp::kScreenWidth;
constexpr int kScreenH = CGameApp::kScreenHeight;
// The states that build the title picture: state 9 adds button 1, state 17 button 9.
constexpr int kFirstBuildState = 9;
constexpr int kLastBuildState = 17;

constexpr char kLayoutFile[] = "system4.lib";
constexpr char kChipSheet[] = "title_chip.bmp";
constexpr char kTitlePicture[] = "TITLE_BG.bmp";
constexpr char kTitleEffect[] = "TITLE_SE.ogg";
constexpr char kAttentionVoice[] = "attention.ogg";
constexpr char kTitleMusic[] = "insomnia.ogg";
constexpr char kBonusTitleMusic[] = "bgm16.ogg";
constexpr char kExtrasMusic[] = "bgm12.ogg";
constexpr char kStory[] = "main.txt";
constexpr char kPrologueSkipStory[] = "pskip.txt";
// The logo movie in its disguise: "_m" for the MPEG set, "_w" for the other.
constexpr char kLogoMovieMpg[] = "movie\\varko_m.bmp";
constexpr char kLogoMovieBare[] = "movie\\varko.mpg";
constexpr char kLogoMovieOther[] = "movie\\varko_w.bmp";

CGameApp& App() {
    return *g_pGameApp;
}

int Global(const char* name) {
    return App().GetVariables().GetValue(name);
}

// The logo movie to play: the disguised MPEG file when it is there, else the bare one.
const char* LogoMovieName() {
    // The other set has no second name to fall back on, so its file is not looked for here.
    if (App().IsMpgMovie() != 1)
        return kLogoMovieOther;
    const auto disguised = App().MakeBasePath(kLogoMovieMpg);
    return disguised && platform::FileExists(*disguised) ? kLogoMovieMpg : kLogoMovieBare;
}

}  // namespace

CTitle::CTitle() {
    SetClassNames("CTitle", game_texts::kLabelTitle);
    SetHandler(0, &CTitle::Update);
    SetHandler(1, &CTitle::Draw);
}

int CTitle::Start(int skipIntro) {
    CScreenTask::Start(kScreenPriority);
    m_held = 0;
    m_clicked = 0;
    m_hover = 0;
    // Counts as a mouse move, so the first menu frame finds the button under a mouse that lies
    // still.
    m_moved = 1;
    m_waitingOn = nullptr;
    m_layout.Load(kLayoutFile);
    m_fadeSource.Create(kScreenW, kScreenH, kSystemMemory);
    m_composition.Create(kScreenW, kScreenH, kSystemMemory);
    m_composition.FillRect(0, 0, kScreenW, kScreenH, 0, 0, 0);
    const int loaded = App().LoadSurface(kChipSheet, m_chips, nullptr);
    // Only exactly 1 skips the intro; every other value plays it.
    m_state = skipIntro == 1 ? kMenuBuildState : kFirstIntroState;
    // A movie the player skipped before this intro (in a play) is no skip of its logo.
    if (m_state == kFirstIntroState)
        App().GetMovie().SetSkipped(0);
    // Tells of the chip sheet alone; the layout's result is not passed on.
    return loaded;
}

void CTitle::ReleaseSurfaces() {
    m_composition.Release();
    m_fadeSource.Release();
    m_background.Release();
    m_chips.Release();
}

void CTitle::Leave() {
    // The owner is compared because m_waitingOn can still be set after its fade or wait has ended,
    // and other screens use the same fade object.
    const bool waiting = m_waitingOn && m_waitingOn->GetOwner() == this;
    if (!waiting && (!IsOpen() || GetKill()))
        return;
    if (waiting) {
        // Left attached, the fade or wait would restart a title that is gone.
        m_waitingOn->SetOwner(nullptr);
        m_waitingOn->ClearEndCallback();
    }
    m_waitingOn = nullptr;
    if (m_state < kMenuBuildState) {
        CMovieDxShow& movie = App().GetMovie();
        if (m_state == 3 && movie.m_finished != 1)
            movie.Stop(0);
        App().GetScene().StopSystemSound(kEffectChannel, 0);
        // The first intro turns input off and only state 7 turns it on again; a title left in
        // between would leave the shared fade and wait deaf to clicks.
        App().GetUpdateCross().SetInputEnabled(1);
        App().GetTimeWait().SetInputEnabled(1);
    }
    StopMusic(0);
    End();
    ReleaseSurfaces();
}

// Decides both which buttons look disabled and which the mouse can hit. The variables are not read
// alike: a value of 2 opens the gallery but leaves the flow chart shut.
bool CTitle::IsAvailable(int button) const {
    switch (button) {
        case kPrologueSkip:
            return Global("g_pskip") == 1;
        case kFlowChart:
            return Global("g_flow") == 1;
        case kGallery:
            return Global("g_gallery") != 0;
        case kReplay:
            return Global("g_memory") != 0;
        case kMusicMode:
            return Global("g_music") != 0;
        default:
            return button >= 1 && button <= kButtonCount;
    }
}

bool CTitle::SkipRequested() const {
    // g_first becomes 1 in state 7 of the first intro, so nothing before that can be skipped to
    // the menu the first time.
    if (m_state < 0 || m_state > kLastSkippableState || Global("g_first") != 1)
        return false;
    // The click is read in the frame after the fade or wait has restarted this task, which is why
    // m_waitingOn is not cleared when one ends.
    return App().GetMovie().m_skipped == 1 || (m_waitingOn && m_waitingOn->GetClicked() == 1);
}

void CTitle::Update() {
    if (SkipRequested()) {
        // Set before RunState, so the menu is built in this same frame.
        m_state = kMenuBuildState;
        m_waitingOn = nullptr;
        CSoundProcess* voice = App().GetScene().GetSystemChannel(kEffectChannel);
        // The spoken warning may still be running when the states that would fade it out are
        // jumped over.
        if (voice && voice->IsPlaying())
            voice->Stop();
    }
    RunState();
    // A click lives for one frame; one made in a state that has no use for it does not press a
    // menu button later.
    m_clicked = 0;
}

void CTitle::RunState() {
    CGameMain& scene = App().GetScene();
    CMovieDxShow& movie = App().GetMovie();
    switch (m_state) {
        case 1:
            if (Global("g_first") == 0) {
                // The first intro is seen whole: only the logo movie may be skipped.
                movie.m_skippable = 0;
                App().GetUpdateCross().SetInputEnabled(0);
                App().GetTimeWait().SetInputEnabled(0);
            }
            // Kept for state 3, which has to know whether there is a movie to wait for.
            m_moviesOn = App().IsMovieEnabled();
            if (!m_moviesOn) {
                ShowPicture(title_texts::kBrandLogo, 500);
                m_state = 2;
            } else {
                // The movie covers the screen; once it ends its last frame stays, not the
                // picture of an earlier intro.
                m_background.Release();
                movie.Play(LogoMovieName());
                movie.m_skippable = 1;
                m_state = 3;
            }
            break;
        case 2:
            // The next state is stored before the wait suspends the task, as in the other intro
            // states. Should a fade or wait not start, the next frame simply goes on from there.
            m_state = 3;
            Wait(2000);
            break;
        case 3:
            // With a movie this state repeats each frame until the movie has finished; without
            // one, state 2 has done the waiting and it goes on at once.
            if (m_moviesOn && movie.m_finished != 1)
                break;
            m_state = 4;
            ShowPicture(title_texts::kWarning1, 2000);
            break;
        case 4:
            m_state = 5;
            ShowPicture(title_texts::kWarning2, 3000);
            break;
        case 5:
            // Started only now, when the second warning has faded in completely.
            scene.PlaySystemSound(kEffectChannel, kAttentionVoice, 0, 0);
            m_state = 6;
            Wait(3000);
            break;
        case 6:
            // The voice fades out over 1000 ms while the wait below holds the picture.
            scene.StopSystemSound(kEffectChannel, 1000);
            m_state = 7;
            Wait(1000);
            break;
        case 7:
            // Ends the lock set in state 1. As g_first is written only here, a first intro broken
            // off earlier is shown whole again next time.
            if (Global("g_first") == 0) {
                movie.m_skippable = 1;
                App().GetUpdateCross().SetInputEnabled(1);
                App().GetTimeWait().SetInputEnabled(1);
                App().GetVariables().SetValue("g_first", 1);
            }
            // The last warning fades to black before the title picture fades in from it.
            m_composition.FillRect(0, 0, kScreenW, kScreenH, 0, 0, 0);
            m_state = 8;
            CrossToComposition(2000);
            break;
        case 8:
            App().LoadSurface(kTitlePicture, m_background, nullptr);
            Compose(m_composition, false);
            m_state = kFirstBuildState;
            CrossToComposition(2000);
            break;
        case kMenuBuildState:
            // Loaded here as well, because a skipped intro or a return from another screen arrives
            // without passing state 8.
            App().LoadSurface(kTitlePicture, m_background, nullptr);
            Compose(m_composition, false);
            m_state = kMenuMusicState;
            CrossToComposition(0);
            break;
        case kMenuMusicState:
            // A click on the last fade is no skip of a later intro.
            m_waitingOn = nullptr;
            PlayTitleBgm();
            m_state = kMenuState;
            break;
        case kMenuState:
            RunMenu();
            break;
        case kBackFromLoadState: {
            std::string save;
            App().GetSaveLoad().GetRequestedLoadFile(save);
            // A save that cannot be loaded would start a new play instead: the menu stays.
            scene.SetExtrasMode(CGameMain::kNormalPlay);
            if (!save.empty() && scene.CanLoadGame(save)) {
                StopMusic(1000);
                StartPlay(kStory, save);
                break;
            }
            // PlayTitleBgm does nothing while the music channel is playing, so the channel is
            // stopped first.
            StopMusic(0);
            PlayTitleBgm();
            Compose(m_composition, false);
            m_state = kMenuBuildState;
            CrossToComposition(0);
            break;
        }
        default:
            if (m_state >= kFirstBuildState && m_state <= kLastBuildState) {
                Compose(m_composition, false);
                // State 12, for example, draws buttons 1 to 4 and goes on to 13; state 17 draws
                // all nine and leads to the music. Each step crosses from the picture before it,
                // so one more button appears at a time.
                DrawButtons(m_composition, m_state - kFirstBuildState + 1);
                m_state = m_state == kLastBuildState ? kMenuMusicState : m_state + 1;
                CrossToComposition(1000);
            }
            break;
    }
}

void CTitle::RunMenu() {
    CGameApp& app = App();
    // m_hover is the one found at the end of an earlier frame, since UpdateHover runs last.
    if (m_clicked == 1) {
        switch (m_hover) {
            case kNewGame:
                PlayEffect();
                StopMusic(1000);
                StartPlay(kStory, {});
                return;
            case kLoad:
                // The load screen gets its own resume state, because only its return may bring a
                // save to start.
                if (HandOver(app.GetSaveLoad().Open(1, this, CallbackOf(&CScreenTask::Restart)),
                             kBackFromLoadState)) {
                    StopMusic(0);
                    PlayTitleBgm();
                    PlayEffect();
                }
                return;
            case kPrologueSkip:
                PlayEffect();
                StopMusic(1000);
                StartPlay(kPrologueSkipStory, {});
                return;
            case kSettings:
                if (HandOver(app.GetConfig().Open(this, CallbackOf(&CScreenTask::Restart)),
                             kMenuBuildState))
                    PlayEffect();
                return;
            case kFlowChart:
                HandOver(app.GetFlow().Open(this, CallbackOf(&CScreenTask::Restart), 1),
                         kMenuBuildState);
                return;
            case kGallery:
                // The music changes only after the gallery has opened, so a refused open leaves
                // the title music playing.
                if (HandOver(app.GetModeCg().Open(nullptr, nullptr, 1), kMenuBuildState))
                    PlayExtrasMusic();
                return;
            case kReplay:
                if (HandOver(app.GetModeScene().Open(nullptr, nullptr, 1), kMenuBuildState))
                    PlayExtrasMusic();
                return;
            case kMusicMode:
                if (HandOver(app.GetModeSound().Open(nullptr, nullptr), kMenuBuildState)) {
                    PlayEffect();
                    StopMusic(1000);
                }
                return;
            case kQuit:
                PlayEffect();
                app.RequestQuit(1);
                // Unlike the other buttons this one does not return: the menu keeps running after
                // the request.
                break;
            default:
                break;
        }
    }
    // Silence alone does not mean the music has ended, as it may not have begun; it must have been
    // heard first. StopMusic clears the flag, so a wanted stop is not taken for the end.
    if (app.GetScene().IsSystemSoundPlaying(kMusicChannel)) {
        m_musicHeard = true;
    } else if (m_musicHeard) {
        // The title music is not looped: its end plays the intro again.
        StopMusic(1000);
        // A skip left over from the last logo movie would send the new intro straight back to the
        // menu.
        app.GetMovie().SetSkipped(0);
        m_state = kFirstIntroState;
        return;
    }
    UpdateHover();
}

void CTitle::UpdateHover() {
    // Without a mouse move the last result stands and the hit test is saved.
    if (m_moved != 1)
        return;
    m_hover = 0;
    if (!IsDialogShown()) {
        const auto [x, y] = MousePos();
        for (int button = 1; button <= kButtonCount; ++button) {
            // Each button is tested alone, so a disabled one cannot hide an available one under
            // it; among available ones that overlap, the highest number wins.
            if (IsAvailable(button) && m_layout.HoverRow(button, button, x, y) == button)
                m_hover = button;
        }
    }
    // Cleared under the dialog too, so after it closes no button is hovered until the mouse moves
    // again.
    m_moved = 0;
}

// A refused open changes nothing and the menu runs on. The pictures are kept, because a restart
// goes on with them without passing through Start.
bool CTitle::HandOver(int opened, int resumeState) {
    if (!opened)
        return false;
    End();
    m_state = resumeState;
    return true;
}

// An empty `save` begins the script afresh.
void CTitle::StartPlay(const char* script, const std::string& save) {
    CGameMain& scene = App().GetScene();
    scene.SetExtrasMode(CGameMain::kNormalPlay);
    End();
    scene.StartPlay(script, save);
    // The play owns the screen until it returns to the title, which loads them again.
    ReleaseSurfaces();
}

void CTitle::PlayExtrasMusic() {
    StopMusic(0);
    App().GetScene().PlaySystemSound(kMusicChannel, kExtrasMusic, 1, 1000);
    PlayEffect();
}

void CTitle::Draw() {
    CDirectDrawSurface& back = *App().GetDraw().GetSecondarySurface();
    back.BitBlt(0, 0, kScreenW, kScreenH, m_background, 0, 0, 0);
    // In the build states the buttons come from the fade's own picture; only the menu draws them
    // live, with their hover and pressed looks.
    if (m_state == kMenuState)
        DrawButtons(back, kButtonCount);
}

int CTitle::PlayTitleBgm() {
    CGameMain& scene = App().GetScene();
    // The choice of piece is made only when music starts; a later change of g_spbgm does not
    // switch what is playing.
    if (scene.IsSystemSoundPlaying(kMusicChannel))
        return 1;
    const char* music = Global("g_spbgm") != 0 ? kBonusTitleMusic : kTitleMusic;
    return scene.PlaySystemSound(kMusicChannel, music, 0, 0);
}

void CTitle::ShowPicture(const char* name, uint32_t ms) {
    // Loaded into m_background as well as the composition, so Draw goes on showing the picture
    // when the fade is over.
    App().LoadSurface(name, m_background, nullptr);
    m_composition.BitBlt(0, 0, kScreenW, kScreenH, m_background, 0, 0, 0);
    CrossToComposition(ms);
}

bool CTitle::CrossToComposition(uint32_t ms) {
    CDirectDrawSurface* back = App().GetDraw().GetSecondarySurface();
    // The back surface is what the fade draws on, so it cannot also serve as the picture faded
    // from.
    m_fadeSource.BitBlt(0, 0, kScreenW, kScreenH, *back, 0, 0, 0);
    CUpdateCross& cross = App().GetUpdateCross();
    if (!cross.Start<CScreenTask>(ms, back, &m_fadeSource, &m_composition, nullptr, this,
                                  &CScreenTask::Restart)) {
        // Cleared so that a click on an earlier fade is not read as a skip; the task is not
        // suspended, as nothing would restart it.
        m_waitingOn = nullptr;
        return false;
    }
    m_waitingOn = &cross;
    Suspend(1);
    return true;
}

// Works like CrossToComposition, with false for a wait that did not start, but leaves the screen
// as it is.
bool CTitle::Wait(uint32_t ms) {
    CTimeWait& wait = App().GetTimeWait();
    if (!wait.Start<CScreenTask>(ms, this, &CScreenTask::Restart)) {
        m_waitingOn = nullptr;
        return false;
    }
    m_waitingOn = &wait;
    Suspend(1);
    return true;
}

void CTitle::Compose(CDirectDrawSurface& target, bool withMenu) {
    target.BitBlt(0, 0, kScreenW, kScreenH, m_background, 0, 0, 0);
    // Every call here passes false outside the menu state, so those compositions hold the
    // background alone.
    if (m_state == kMenuState || withMenu)
        DrawButtons(target, kButtonCount);
}

void CTitle::DrawButtons(CDirectDrawSurface& target, int buttons) {
    for (int button = 1; button <= buttons; ++button) {
        const LayoutRow& row = m_layout[button];
        // Enter sets m_held as the mouse does, so the hovered button looks pressed for either.
        const LayoutLookIndex look = LookOf(IsAvailable(button), button == m_hover, m_held == 1);
        const LayoutLook& part = row.looks[look];
        // A button the layout file lacks has no size and is left out.
        if (part.w > 0 && part.h > 0)
            target.BitBlt(part.x, part.y, part.w, part.h, m_chips, part.srcX, part.srcY, 1);
    }
}

void CTitle::PlayEffect() {
    App().GetScene().PlaySystemSound(kEffectChannel, kTitleEffect, 0, 0);
}

void CTitle::StopMusic(int ms) {
    CGameMain& scene = App().GetScene();
    scene.StopSystemSound(0, ms);
    scene.StopSystemSound(kMusicChannel, ms);
    m_musicHeard = false;
}

int CTitle::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_MOUSEMOVE) {
        // Only noted here; the hit test runs once in the next menu frame, however many moves
        // arrived.
        m_moved = 1;
    } else if ((msg == platform::WM_KEYDOWN || msg == platform::WM_KEYUP) &&
               wParam == platform::VK_RETURN && !IsDialogShown()) {
        // Enter stands in for the left button on whatever the mouse is over: down holds, up
        // clicks. With no button hovered the click does nothing.
        if (msg == platform::WM_KEYDOWN) {
            m_held = 1;
        } else {
            m_clicked = 1;
            m_held = 0;
        }
    }
    // The mouse buttons as every screen takes them: a release under the dialog answers the
    // dialog, not the menu.
    return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
}
