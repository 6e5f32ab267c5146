/*
 * Joins the play to the application: play_ holds the scene's state and rules, and this task lends
 * it archives, surfaces, viewers, transitions, the movie player and the button bar. StartPlay
 * wires the two, links the task and fades the opening picture in; Update then advances the play
 * and OnDraw composes its picture under the separately drawn foreground. While a transition runs,
 * the scene is out of the way, and OnChildDone starts it again. playing_ marks the time between
 * StartPlay and EndPlay, and a callback arriving outside it must not bring the scene back.
 */
#include "scene/game_main.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/alpha_plane.h"
#include "engine/blit/blitters.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/picture_source.h"
#include "game/system_data.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/text.h"
#include "presentation/mask_transitions.h"
#include "presentation/message_text.h"
#include "presentation/movie_player.h"
#include "presentation/procedural_transitions.h"
#include "presentation/transitions.h"
#include "presentation/weather.h"
#include "scene/draw_message.h"
#include "scene/system_button_manager.h"
#include "velmora_game/game_texts.h"
#include "velmora_scene/scene_texts.h"

namespace {

// Right-click actions of the settings.
constexpr int kRightClickSkip = 0;
constexpr int kRightClickHideWindows = 1;
constexpr int kRightClickSave = 2;

// The yes/no dialog's answer yes.
constexpr int kAnswerYes = 1;

// Arrow keys as the choice list reads them.
int ArrowCode(uintptr_t key) {
    // The codes run from 1 to 4; 0 means no arrow key, and WndProc then leaves the last stored
    // arrow alone.
    switch (key) {
        case platform::VK_LEFT:
            return 1;
        case platform::VK_RIGHT:
            return 2;
        case platform::VK_UP:
            return 3;
        case platform::VK_DOWN:
            return 4;
        default:
            return 0;
    }
}

// Dereferences the pointer unchecked; the methods that can be asked before the application object
// exists test g_pGameApp themselves.
CGameApp& App() {
    return *g_pGameApp;
}

constexpr uint32_t kOpeningFadeMs = 1000;
constexpr int kDialogYes = 1;

}  // namespace

CGameMain::CGameMain(CVariableList& variables) : play_(variables) {
    SetClassNames("CGameMain", game_texts::kLabelGameMain);
    // Handler 0 advances the play and handler 1 draws it.
    SetHandler(0, &CGameMain::Update);
    SetHandler(1, &CGameMain::OnDraw);
}

CGameMain::~CGameMain() = default;

// Collects the services anew at each call. StartPlay, EnterSpecial, InitSystemData and CanLoadGame
// each call it first, because the play can reach archives and folders only through what is
// attached here.
void CGameMain::Wire() {
    CGameApp& app = App();
    SceneServices services;
    services.readScript = app.ReaderOf(CGameApp::kScriptArchive);
    services.readData = app.ReaderOf(CGameApp::kDataArchive);
    services.log = app.LogSink();
    services.readFlags = &app.GetKidoku();
    services.baseFolder = app.GetBaseFolder();
    services.host = this;
    services.messageText = &app.GetMessageText();
    // A bare pointer into countdown_: its storage has to stay in place for as long as the play
    // uses these services.
    services.countdowns = countdown_.data();
    services.loadImage = [](std::string_view name, CDIB& picture) {
        return App().LoadImage(name, picture, nullptr);
    };
    services.loadPicture = [](std::string_view name, CDirectDrawSurface& surface) {
        return App().LoadSurface(name, surface, nullptr);
    };
    services.scriptViewer = &app.GetViewerScript();
    services.variableViewer = &app.GetViewerNumList();
    services.soundViewer = &app.GetViewerSound();
    app.GetVariables().SetViewer(&app.GetViewerNumList());
    services.screen = app.GetDraw().GetSecondarySurface();
    services.images.surfaceViewer = &app.GetViewerSurf();
    services.images.loadPicture = game::AppPictureLoader();
    // Only a result of exactly 1 counts as loaded; returned directly, any other nonzero code would
    // turn into true.
    services.images.loadAlphaPlane = [](std::string_view name, CAlphaPlane& plane) {
        return App().LoadAlphaPlane(name, plane, nullptr) == 1;
    };
    services.images.readData = services.readData;
    services.images.log = services.log;
    services.images.preloads = &app.GetAnimePreloads();
    services.images.sprites = &app.GetSpriteAnime();
    services.images.random = &platform::GlobalRandom();
    services.aliases = &app.GetImageAliases();
    services.cgList = &app.GetEventCgList();
    services.imageHost = this;
    // The services are moved away here, so every field has to be filled above this line. The sound
    // settings that follow go to play_.sound directly.
    play_.Attach(std::move(services));
    play_.sound.SetReader(app.ReaderOf(CGameApp::kSoundArchive));
    play_.sound.panicActive = [] { return App().IsPanicActive() != 0; };
    play_.sound.setMovieVolume = [](int volume) { App().GetMovie().SetVolume(volume); };
}

void CGameMain::StartPlay(std::string_view script, std::string_view save) {
    Wire();
    CGameApp& app = App();
    // A play never runs under the title: the two would share the screen and the fades.
    app.LeaveTitle();
    Start(kScreenPriority);
    // A click stored earlier must not count as the first advance of the new play.
    play_.advance.clickState = CSceneAdvance::kNoClick;
    App().GetDrawMessage().Start(App().GetDraw().GetSecondarySurface());
    App().GetSystemButtons().Start(App().GetDraw().GetSecondarySurface());
    // From here until EndPlay, OnChildDone may start the scene again and ResumeOverlays may bring
    // the bar back.
    playing_ = true;
    // "movie.ini" is a file: read once a play, not once a frame.
    movieFrames_ = app.IsMovieEnabled();
    play_.BeginPlay(script, save);
    // The opening picture is drawn in the work page: drawn into Dst, it would be the source of
    // its own copy.
    CDirectDrawSurface& picture = app.GetWorkPage();
    play_.composer.RenderWithZooms(picture, 1, 1, MovieView());
    CDirectDrawSurface& screen = *app.GetDraw().GetSecondarySurface();
    // Src takes the screen as it is now, which becomes the old picture of the opening fade.
    play_.surfaces.src.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, screen, 0, 0,
                              blit::kModeOpaque);
    // The scene leaves the task list only if the fade has started, since the fade's callback is
    // what links it again. Without a fade it simply stays linked and runs on.
    if (StartCross(play_.surfaces.src, picture))
        End();
}

// Fades the whole screen from the old picture to the new one. Callers may end or suspend the scene
// only on true: on false no callback will come to start it again.
bool CGameMain::StartCross(CDirectDrawSurface& oldPicture, CDirectDrawSurface& newPicture) {
    CUpdateCross& cross = App().GetUpdateCross();
    if (!cross.Start(kOpeningFadeMs, App().GetDraw().GetSecondarySurface(), &oldPicture,
                     &newPicture, nullptr, this, &CGameMain::OnChildDone)) {
        return false;
    }
    transition_ = &cross;
    return true;
}

void CGameMain::EndPlay() {
    // Cleared first, so that an OnChildDone reached from here on finds the play ended and does
    // nothing.
    playing_ = false;
    // A fade still running for the ended play ends without calling it back: its callback would
    // link the released scene again over the screen that follows.
    if (transition_ && transition_->IsRunning())
        transition_->Cancel();
    transition_ = nullptr;
    play_.EndPlay();
}

void CGameMain::Quit() {
    EndPlay();
    End();
}

// Takes the play down in order: screens opened over the scene, the foreground, the play itself,
// then this task. Only after that is the next screen started, so the two never share the task
// list.
int CGameMain::ReturnToTitle() {
    CGameApp& app = App();
    app.CloseSubScreens();
    SetFrameRate(kNormalFrameRate);
    app.GetDrawMessage().Stop();
    EndPlay();
    End();
    // The local copy keeps the mode the play ended in: a demo is set back to normal play below,
    // yet the choice of the next screen still sees kDemo.
    const int mode = GetExtrasMode();
    if (mode == kDemo) {
        SetExtrasMode(kNormalPlay);
    }
    // A replay goes back to the extras screen it was started from.
    if (!app.ReopenExtrasScreen(mode))
        app.StartTitle(mode == kSpecialPlay ? 0 : 1);
    // Written on every return, whether the extras screen or the title follows.
    WriteSystemData(CSystemData::kFileName);
    // A screen may have taken the foreground out; it stays out, since putting it back would
    // link it again and draw the ended play over the title.
    play_.overlayResume = 0;
    return 0;
}

// Page and scene stay 0 except for a replay, whose position the application holds.
void CGameMain::SetExtrasMode(int mode) {
    int page = 0;
    int scene = 0;
    if (mode == kSceneReplay && g_pGameApp)
        g_pGameApp->GetReplayScene(&page, &scene);
    play_.SetExtrasMode(mode, page, scene);
}

int CGameMain::IsCgSeen(std::string_view name) {
    return g_pGameApp ? GetSystemData().IsCgSeen(name, App().GetEventCgList()) : 0;
}

void CGameMain::EnterSpecial(std::string_view script) {
    Wire();
    play_.EnterSpecial(script);
}

// Fades from a copy of the current screen to a fresh rendering of the scene. The answer is 1 even
// if the fade could not start; the scene then goes on without being suspended.
int CGameMain::RedrawWithCross() {
    CGameApp& app = App();
    CDirectDrawSurface& picture = app.GetWorkPage();
    play_.composer.RenderWithZooms(picture, 1, 1, MovieView());
    CDirectDrawSurface& copy = app.GetScreenCopy();
    copy.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight,
                *app.GetDraw().GetSecondarySurface(), 0, 0, blit::kModeOpaque);
    // Suspended here rather than ended as in StartPlay; in both cases OnChildDone starts the scene
    // again.
    if (StartCross(copy, picture))
        Suspend(1);
    return 1;
}

// Takes the message task and the button bar out together, or puts them back through
// ResumeOverlays, which leaves the bar alone once the play has ended.
int CGameMain::SuspendOverlays(int on) {
    if (on) {
        App().GetDrawMessage().Suspend(1);
        App().GetSystemButtons().SetStopped(1);
        play_.overlayResume = 1;
    } else {
        ResumeOverlays();
    }
    return 1;
}

int CGameMain::OnChildDone() {
    // Forgotten in either case, so that a later EndPlay does not try to cancel a finished
    // transition.
    transition_ = nullptr;
    // Nothing to come back to once the play ended: linking the released scene again would run
    // its keys over the title, and a save from them would write the released play.
    if (!playing_)
        return 0;
    Start(kScreenPriority);
    play_.OnChildDone();
    return 1;
}

// Jumps to the card's file and label and records which card was taken: card 2 is stored as 3,
// while a card of the last kind is stored as 1 whatever its number. An unknown card changes
// nothing and answers 0.
int CGameMain::TakeTarotCard(int n) {
    const TarotCard* card = play_.choices.GetTarotCard(n);
    if (!card)
        return 0;
    play_.script.Jump(platform::FieldText(card->file), platform::FieldText(card->label));
    play_.choices.lastTarot = card->kind == CSceneChoices::kTarotKindLast ? 1 : n + 1;
    return 1;
}

int CGameMain::RequestAdvance(int kind) {
    if (IsDialogShown())
        return 0;
    // With the windows hidden, a request of kind 0 only shows them again and is used up by that;
    // the text does not advance until the next one.
    if (kind == 0 && play_.windows.hidden) {
        ToggleWindows();
        return 0;
    }
    // Kind 1 is treated like a mouse press, any other kind as a direct advance.
    play_.advance.clickState = kind == 1 ? CSceneAdvance::kPressed : CSceneAdvance::kAdvance;
    return 1;
}

// Windows and button bar change together. ShowSystemBar counts the other way round from its name:
// 0 shows the bar and 1 hides it.
void CGameMain::ToggleWindows() {
    if (play_.windows.hidden) {
        play_.windows.SetWindowsHidden(0);
        play_.ShowSystemBar(0);
    } else {
        play_.windows.SetWindowsHidden(1);
        play_.ShowSystemBar(1);
    }
}

void CGameMain::InitSystemData() {
    Wire();
    CGameApp& app = App();
    // Read before anything else, because the display mode and the volumes below are taken from
    // these options.
    GetSystemData().InitSystemData(app.ReaderOf(CGameApp::kDataArchive), app.GetBaseFolder(),
                                   app.LogSink());
    const OptionBlock& options = GetOptions();
    // In a window the wide option is ignored and passed as 0; it matters only for the full-screen
    // mode.
    if (options.windowed == 1) {
        app.SetDisplayMode(0, 0);
    } else {
        app.SetDisplayMode(1, options.wide == 1 ? 1 : 0);
    }
    play_.sound.ApplyVolumes();
}

int CGameMain::WriteSystemData(std::string_view name) {
    return GetSystemData().WriteSystemData(App().GetBaseFolder(), name, App().LogSink());
}

void CGameMain::Update() {
    play_.Update();
}

void CGameMain::OnDraw() {
    // Zoom windows, eyes and message windows are left out here: CDrawMessage draws them in its own
    // task, above this picture.
    play_.composer.RenderScene(*App().GetDraw().GetSecondarySurface(), movieFrames_, 0,
                               MovieView());
}

// Describes the movie to the composer for one rendering. It is built anew for each call, so
// changes of the loop flag or the still take effect at once.
SceneMovieView CGameMain::MovieView() {
    SceneMovieView view;
    view.active = play_.advance.movieActive != 0;
    view.loops = play_.movie.loop != 0;
    CMovieDxShow& player = App().GetMovie();
    CDirectDrawSurface& still = player.GetStillSurface();
    // The pointer is set only for a surface that really exists, so the composer can tell a missing
    // still from an empty one.
    if (still.GetDDSurface() != nullptr)
        view.still = &still;
    view.stillName = platform::FieldText(play_.movie.still);
    // Holds references to the player and its still surface, both owned by the application, and not
    // to anything local to this method.
    view.copyFrame = [&player, &still](CDirectDrawSurface& into) {
        // A movie that does not play (it could not start, or movies are off) shows its still
        // in its place; without one the surface keeps what it showed last.
        if (!player.BlitFrame(&into, 0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, 0, 0) &&
            still.GetDDSurface() != nullptr) {
            // Black first, so that nothing of the previous picture remains where the still does
            // not reach.
            into.Fill(0, 0, 0);
            into.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, still, 0, 0,
                        blit::kModeOpaque);
        }
    };
    return view;
}

bool CGameMain::IsMovieFinished() {
    return App().GetMovie().m_finished == 1;
}

int CGameMain::RenderSceneMovie(CDirectDrawSurface& target) {
    return play_.composer.RenderWithZooms(target, 1, 1, MovieView());
}

int CGameMain::RenderSceneStill(CDirectDrawSurface& target) {
    return play_.composer.RenderWithZooms(target, 0, 0, MovieView());
}

int CGameMain::SetDefaultFont(int vertical) {
    CMessageText& text = App().GetMessageText();
    text.SetVertical(vertical);
    text.SetFace(scene_texts::kMessageFace);
    text.SetAlign(0);
    return 1;
}

// Tells whether a looping movie is represented by its still: that needs movieOption 0. With
// movieOption 1, RestartLoopingMovie plays the loop instead.
bool CGameMain::ShowsMovieStill() {
    return play_.advance.movieActive != 0 && play_.movie.loop != 0 &&
           GetOptions().movieOption == 0 && App().GetMovie().m_loop != 0;
}

// Draws the complete picture outside the normal task order. The zooms already come with
// RenderWithZooms, so the foreground part adds only what is missing, with the bar last and
// therefore on top.
int CGameMain::DrawFrame(CDirectDrawSurface& target, int withWindows, int movieFrame) {
    play_.composer.RenderWithZooms(target, movieFrame, 1, MovieView());
    // The foreground as the scene shows it: the eyes, the windows and the bar.
    if (withWindows == 1) {
        play_.composer.ComposeSlotsOverlay(target);
        play_.DrawWindows(target);
        App().GetSystemButtons().Draw(target);
    }
    return 1;
}

int CGameMain::DrawSlotHighlights(CDirectDrawSurface& target) {
    return play_.composer.DrawSlotHighlights(target);
}

int CGameMain::SetWeatherVisible(int on) {
    CGameApp& app = App();
    CTaskManager& tasks = app.GetTaskList();
    // Generic because the three effects are separate types. An effect that is not linked is
    // skipped, so showing the weather again never starts one the scene does not have.
    const auto set = [&](auto& effect) {
        if (tasks.IsLinked(&effect))
            effect.SetEnabled(on);
    };
    set(app.GetEasyRain());
    set(app.GetEasySnow());
    set(app.GetEasyLeaf());
    return 1;
}

int CGameMain::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_LBUTTONDOWN:
            // A press on the bar is the bar's alone, whichever of the two sees it first: it
            // neither advances the text nor stops the skip its button is about to toggle.
            if (!IsDialogShown() && !IsOverBarButton(lParam)) {
                play_.advance.clickState = CSceneAdvance::kPressed;
                StopSkip();
                StopAuto();
            }
            break;
        case platform::WM_KEYDOWN:
            // A key that is no arrow does not overwrite a stored arrow with 0.
            if (!IsDialogShown() && ArrowCode(wParam) != 0)
                play_.advance.arrowKey = ArrowCode(wParam);
            break;
        case platform::WM_MOUSEMOVE:
            play_.advance.mouseMoved = 1;
            play_.advance.mouseX = platform::LParamX(lParam);
            play_.advance.mouseY = platform::LParamY(lParam);
            break;
        case platform::WM_RBUTTONUP: {
            // Has to be read before StopSkip clears it; OnRightClick needs to know whether this
            // click has just ended a skip.
            const bool wasSkipping = GetOptions().skipMode != 0;
            StopSkip();
            StopAuto();
            OnRightClick(wasSkipping);
            // A right click ends here and is not passed to the base class; the other messages go
            // on to it after being noted.
            return 1;
        }
        default:
            break;
    }
    return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
}

int CGameMain::OnRightClick(bool wasSkipping) {
    // Under an open question the click does no more than stop skip and auto, which WndProc has
    // already done.
    if (App().IsQuestionRunning())
        return 0;
    switch (GetOptions().rightClickAction) {
        case kRightClickSkip:
            // Every right click stops skip first; the toggle asks for it only when it was off.
            if (!wasSkipping)
                play_.ToggleSkip();
            break;
        case kRightClickHideWindows:
            ToggleWindows();
            break;
        case kRightClickSave:
            OpenSave();
            break;
        default:
            break;
    }
    return 1;
}

// The scene ends only after the new screen has opened; if opening fails, it stays linked and the
// play goes on.
int CGameMain::OpenScreen(SceneScreen screen) {
    if (!App().OpenSceneScreen(screen))
        return 0;
    End();
    return 1;
}

int CGameMain::AskTitleReturn() {
    return playing_ ? play_.AskTitleQuestion() : 0;
}

int CGameMain::BuildWindowFrame() {
    return play_.windows.BuildWindowFrame(GetOptions());
}

// Starts the scene's looping movie again when its player is not running, for example after the
// movie option was changed to 1. It does nothing for a movie that plays once or while the player
// is still linked.
void CGameMain::RestartLoopingMovie() {
    CMovieDxShow& player = App().GetMovie();
    const MovieRecord& movie = play_.movie;
    if (!play_.advance.movieActive || movie.loop != 1 || GetOptions().movieOption != 1 ||
        App().GetTaskList().IsLinked(&player))
        return;
    player.m_loop = 1;
    // Anything but 1 is a failure, and the settings below are then not applied.
    if (player.PlayEx(platform::FieldText(movie.path), 0, &play_.surfaces.work[2]) != 1)
        return;
    player.m_skippable = 1;
    player.Update();
    // A movie the script had paused is started like any other and then stopped, so that the
    // restart does not undo the pause.
    if (movie.paused)
        player.StopStream();
}

int CGameMain::OpenQuestion(int question) {
    return App().AskQuestion(question);
}

int CGameMain::QuestionNumber() const {
    return App().QuestionNumber();
}

// Goes by the task list, so it is false while a transition has taken the scene out, even though
// the play is still on.
bool CGameMain::IsSceneRunning() const {
    return g_pGameApp && g_pGameApp->GetTaskList().IsLinked(this);
}

void CGameMain::ReloadBarButtons() {
    App().LoadSystemButtons();
}

bool CGameMain::IsBarButtonVisible() const {
    if (!g_pGameApp)
        return barButtonVisible_;
    const CSystemButtonManager& bar = g_pGameApp->GetSystemButtons();
    // The bar's first root button decides when there is one; with an empty bar the value last
    // given to SetBarButtonVisible answers.
    return bar.GetRootCount() > 0 ? bar.IsRootVisible(0) != 0 : barButtonVisible_;
}

void CGameMain::SetBarButtonVisible(bool visible) {
    // Kept here as well as in the bar, so that the wish can still be read while the bar has no
    // buttons.
    barButtonVisible_ = visible;
    App().GetSystemButtons().SetRootVisible(0, visible ? 1 : 0);
}

void CGameMain::SetBarSkip(int on) {
    App().GetSystemButtons().SetSkipFlag(on);
}

void CGameMain::SetBarAuto(int on) {
    App().GetSystemButtons().SetAutoFlag(on);
}

void CGameMain::SetBarTexts(std::string_view title, std::string_view date) {
    App().GetSystemButtons().SetStrings(title, date);
}

// HitTest answers a button's number from 0 up, so only a negative result means no button. A bar
// outside the task list catches no press, and the click then belongs to the text.
bool CGameMain::IsOverBarButton(intptr_t lParam) {
    CSystemButtonManager& bar = App().GetSystemButtons();
    return App().GetTaskList().IsLinked(&bar) &&
           bar.HitTest(platform::LParamX(lParam), platform::LParamY(lParam)) >= 0;
}

void CGameMain::SetFrameRate(int framesPerSecond) {
    App().GetDraw().SetFrameRate(static_cast<unsigned>(framesPerSecond));
}

bool CGameMain::IsDialogShown() const {
    return g_pGameApp && g_pGameApp->IsQuestionShown();
}

int CGameMain::DialogAnswer() const {
    return g_pGameApp ? g_pGameApp->QuestionAnswer() : 0;
}

void CGameMain::ResumeOverlays() {
    App().GetDrawMessage().Suspend(0);
    // The bar closed with the play that ended stays closed.
    if (playing_)
        App().GetSystemButtons().SetStopped(0);
}

int CGameMain::SaveGame(std::string_view name) {
    // The picture the player saw: the composed scene with the zoom windows over it.
    CDirectDrawSurface picture;
    picture.Create(play_.surfaces.dst.GetWidth(), play_.surfaces.dst.GetHeight(), kSystemMemory);
    // A movie the scene shows is in the picture: its frame (or still) under the slots.
    if (play_.advance.movieActive)
        play_.composer.RenderScene(picture, 1, 0, MovieView());
    else
        picture.BitBlt(0, 0, picture.GetWidth(), picture.GetHeight(), play_.surfaces.dst, 0, 0, 0);
    // Neither branch above has drawn the zooms, so they are added once here, taken from the
    // composed scene in dst.
    play_.zooms.DrawZooms(picture, play_.surfaces.dst);
    return play_.WriteSave(name, save_data::MakeThumbnail(picture));
}

int CGameMain::LoadGame(std::string_view name) {
    return play_.ReadSave(name);
}

int CGameMain::CanLoadGame(std::string_view name) {
    // Needed first, since a save can be checked from a screen where no play has been started.
    Wire();
    return play_.CheckSave(name);
}

void CGameMain::DeleteSave(std::string_view name) {
    // The name becomes part of a path, so one that is not a plain save name is refused before any
    // path is built.
    if (!save_data::IsPlainSaveName(name))
        return;
    const auto path = App().MakeBasePath(std::string("save\\") + std::string(name));
    // With an error code, remove does not throw: a file that is missing or cannot be deleted is
    // passed over silently.
    std::error_code error;
    if (path)
        std::filesystem::remove(*path, error);
}

int CGameMain::SaveExists(std::string_view name) {
    if (!save_data::IsPlainSaveName(name))
        return 0;
    const auto path = App().MakeBasePath(std::string("save\\") + std::string(name));
    std::error_code error;
    // A folder of that name, or an error while looking, counts as no save.
    return path && std::filesystem::is_regular_file(*path, error) ? 1 : 0;
}

// Stretches a save's thumbnail into the given rectangle. Every failure returns 0 before the target
// is touched, so the caller's picture stays as it was.
int CGameMain::DrawSaveThumbnail(std::string_view name, CDirectDrawSurface& target, int x, int y,
                                 int w, int h) {
    // On the heap, because the record contains the whole thumbnail and would be a large object on
    // the stack.
    const auto record = std::make_unique<save_data::SaveRecord>();
    if (!play_.ReadSaveSummary(name, *record))
        return 0;
    CDIB picture;
    // Create and CopyFromDIB answer 0 for success, the reverse of this class's own methods.
    if (picture.Create(save_data::kThumbnailWidth, save_data::kThumbnailHeight, 1, 24) != 0)
        return 0;
    // The record holds its rows without gaps at 3 bytes a pixel, so row 2 begins at byte 2 * kRow.
    // A bitmap may pad its rows, which is why they are copied one by one through GetRow.
    constexpr size_t kRow = save_data::kThumbnailWidth * 3;
    for (int row = 0; row < save_data::kThumbnailHeight; ++row)
        std::memcpy(picture.GetRow(row), record->thumbnail.data() + row * kRow, kRow);
    CDirectDrawSurface thumbnail;
    if (thumbnail.Create(save_data::kThumbnailWidth, save_data::kThumbnailHeight, kSystemMemory) !=
            0 ||
        thumbnail.CopyFromDIB(picture) != 0)
        return 0;
    target.StretchBlt(x, y, w, h, thumbnail, 0, 0, save_data::kThumbnailWidth,
                      save_data::kThumbnailHeight);
    return 1;
}

int CGameMain::DrawSaveInfo(std::string_view name, CDirectDrawSurface& target, int x, int y) {
    constexpr int kTextSize = 24;
    constexpr int kExcerptLines = 4;
    constexpr int kTitleX = 250;
    constexpr int kExcerptY = 48;
    // Cleared before the save is read, so that an unreadable or missing save leaves a blank panel
    // and not the text of the one shown before.
    target.Fill(0, 0, 0);
    if (CAlphaPlane* alpha = target.GetAlphaPlane(); alpha->IsCreated())
        alpha->Fill(0);
    const auto record = std::make_unique<save_data::SaveRecord>();
    if (!play_.ReadSaveSummary(name, *record))
        return 0;
    CMessageText& text = App().GetMessageText();
    const auto draw = [&](std::string_view what, int atX, int atY) {
        text.DrawString(what, target, atX, atY, kTextSize, 255, 255, 255);
    };
    // The date and title share a line and the excerpt stands below: for x 10 and y 20 they begin
    // at (10, 20), (260, 20) and (10, 68).
    draw(save_data::FormatSaveTime(record->time), x, y);
    draw(platform::FieldText(record->title), x + kTitleX, y);
    draw(save_data::ExcerptLines(record->excerpt, kExcerptLines), x, y + kExcerptY);
    return 1;
}

int CGameMain::SetLastSaveSlot(int page, int slot) {
    OptionBlock& options = GetOptions();
    // Page and slot are each held to 0 to 9: 12 becomes 9 and -1 becomes 0.
    options.lastSavePage = std::clamp(page, 0, 9);
    options.lastSaveSlot = std::clamp(slot, 0, 9);
    return 1;
}

void CGameMain::OnPlayEnded() {
    CGameApp& app = App();
    // ReturnToTitle has already stopped the foreground by then; a second Stop finds the task
    // unlinked and returns.
    app.GetDrawMessage().Stop();
    app.GetSystemButtons().Close();
    CTaskManager& tasks = app.GetTaskList();
    CScreenTask* weather[] = {&app.GetEasyRain(), &app.GetEasySnow(), &app.GetEasyLeaf()};
    for (CScreenTask* effect : weather) {
        if (tasks.IsLinked(effect))
            effect->End();
    }
}

// Starts the transition from src to dst that the script asked for. On false nothing has changed
// for the scene, which stays linked and no callback is due.
bool CGameMain::StartTransition(const SceneTransition& t) {
    CGameApp& app = App();
    CDirectDrawSurface* screen = app.GetDraw().GetSecondarySurface();
    CDirectDrawSurface* from = &play_.surfaces.src;
    CDirectDrawSurface* to = &play_.surfaces.dst;
    CDirectDrawSurface* work = &play_.surfaces.work[0];
    CTransitionTask* task = nullptr;
    int started = 0;
    // Every transition's Start takes the duration first and the owner with its callback last; a
    // case supplies only what lies between. The task is remembered too, so that EndPlay can cancel
    // it.
    const auto run = [&](auto& transition, auto&&... args) {
        task = &transition;
        started = transition.Start(t.ms, args..., this, &CGameMain::OnChildDone);
    };
    switch (t.type) {
        case TransitionType::kCross:
            run(app.GetUpdateCross(), screen, from, to, nullptr);
            break;
        case TransitionType::kMaskCross:
        case TransitionType::kMaskCrossReverse:
            run(app.GetUpdateMaskCross(), t.mask, screen, from, to,
                t.type == TransitionType::kMaskCrossReverse ? 1 : 0);
            break;
        case TransitionType::kWipe:
        case TransitionType::kCircle:
            // Wipe and circle share one task, told apart by its first flag: 1 for the circle.
            run(app.GetUpdateCircle(), t.type == TransitionType::kCircle ? 1 : 0, screen, from, to);
            break;
        case TransitionType::kBlind:
            run(app.GetUpdateBlind(), 0, 0, screen, from, to, work);
            break;
        case TransitionType::kWater:
            run(app.GetUpdateWater(), screen, from, to, work);
            break;
        case TransitionType::kNoise:
            run(app.GetUpdateNoise(), screen, from, to, work, nullptr);
            break;
        case TransitionType::kImageCross:
            run(app.GetUpdateImageCross(), t.mask, screen, from, to);
            break;
        case TransitionType::kImageCrossDirection:
            run(app.GetUpdateImageCrossDirection(), t.mask, screen, from, to, t.direction);
            break;
        case TransitionType::kImageBlind:
            run(app.GetUpdateImageBlind(), t.mask, screen, from, to, 0);
            break;
        case TransitionType::kPattern:
            // The pattern is the one transition given no old picture, only the screen and the new
            // one.
            run(app.GetUpdatePattern(), t.frames, t.cellWidth, t.cellHeight, screen, to, t.pattern);
            break;
    }
    // A type without a case also ends up here, because started is still 0.
    if (!started)
        return false;
    // The scene waits for the transition's callback, which starts it again.
    transition_ = task;
    End();
    return true;
}

// Lends the play the application's three effects, all drawing straight to the screen surface.
WeatherEffects CGameMain::Weather() {
    CGameApp& app = App();
    WeatherEffects effects;
    effects.rain = &app.GetEasyRain();
    effects.snow = &app.GetEasySnow();
    effects.leaf = &app.GetEasyLeaf();
    effects.target = app.GetDraw().GetSecondarySurface();
    effects.loadPicture = game::AppPictureLoader();
    return effects;
}

CMovieDxShow* CGameMain::Movie() {
    return &App().GetMovie();
}

bool CGameMain::IsMpgMovie() const {
    return g_pGameApp && g_pGameApp->IsMpgMovie() == 1;
}
