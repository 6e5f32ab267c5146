#pragma once
// The in-game scene: the one task that plays a scenario. The application creates it at start-up
// and keeps it for the whole run; it is a running task only between StartPlay and the end of
// the play, and is ended (not suspended) while a screen it opened runs over it: the screen's end
// callback, OnChildDone, starts it again.
//
// The play's state and rules live in CScenePlay; this task runs them each frame, draws the
// scene, answers the scene's window messages, and stands between the rules and the rest of the
// application (button bar, display, yes/no dialog, screens, weather, saved games).

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "game/option_block.h"
#include "game/screen_task.h"
#include "scene/scene_host.h"
#include "scene/scene_images.h"
#include "scene/scene_play.h"

class CSystemData;
class CVariableList;

class CTransitionTask;

class CGameMain : public CScreenTask, private SceneHost, private ImageHost {
public:
    static constexpr int kCountdownCount = 5;

    // How a play was started.
    enum ExtrasMode {
        kNormalPlay = CSceneExtras::kNormalPlay,
        kCgGallery = CSceneExtras::kCgGallery,
        kSceneReplay = CSceneExtras::kSceneReplay,
        kMusicMode = CSceneExtras::kMusicMode,
        kTreasureCollection = CSceneExtras::kTreasureCollection,
        kDemo = CSceneExtras::kDemo,
        kSpecialPlay = CSceneExtras::kSpecialPlay,
    };

    // `variables` are the application's script variables, whose globals the settings file keeps.
    explicit CGameMain(CVariableList& variables);
    ~CGameMain() override;

    // --- Play control ---

    // A new play from `script` (empty: "main.txt") or, with `save`, the saved game.
    void StartPlay(std::string_view script, std::string_view save);
    void InitPlay(std::string_view script) { play_.InitPlay(script); }
    void EndPlay();
    // The end of the program: the play ends and the scene's task with it.
    void Quit();
    // Ends the play and opens the screen the play came from; answers 0.
    int ReturnToTitle() override;
    int GetExtrasMode() const { return play_.GetExtrasMode(); }
    // Mode 2 tells the scripts the page and scene the replay screen started.
    void SetExtrasMode(int mode);
    int BeginDemo(int value, std::string_view file, std::string_view label) {
        return play_.BeginDemo(value, file, label);
    }
    void EndDemo() { play_.EndDemo(); }
    // 1 while a demo runs: the dispatcher ends it on any input.
    int GetDemoRecord() const { return play_.GetDemoRecord(); }
    void EnterSpecial(std::string_view script);
    int RedrawWithCross() override;
    // 1 takes the scene's foreground out while a full screen shows, to come back at the scene's
    // next update; 0 puts it back at once. Answers 1.
    int SuspendOverlays(int on);
    // The end callback of every screen and fade opened over the scene.
    int OnChildDone();

    // --- Script ---

    int LoadScript(std::string_view name) { return play_.script.Load(name); }
    int JumpLabel(std::string_view label) { return play_.script.JumpLabel(label); }
    int Jump(std::string_view file, std::string_view label) {
        return play_.script.Jump(file, label);
    }
    int EvalInt(std::string_view text) const { return play_.EvalInt(text); }
    // The tarot screen hands over the card of record `n`: the play jumps to its file and label
    // and remembers it as the card taken last. 0 for a record outside 0..5.
    int TakeTarotCard(int n);
    void StepScript() { play_.StepScript(); }
    int ExecCommand(std::string_view tag) { return play_.ExecCommand(tag); }

    // --- Advance, skip and auto ---

    // The advance command of the dispatcher: nothing (0) under the yes/no dialog; with the
    // windows hidden a plain advance only shows them again; otherwise a click (1).
    int RequestAdvance(int kind);
    int SetSkipMode(int on) { return play_.SetSkipMode(on); }
    int SetAutoMode(int on) { return play_.SetAutoMode(on); }
    void StopSkip() { play_.StopSkip(); }
    void StopAuto() { play_.StopAuto(); }
    // Hidden windows come back (with the bar's button when the script allows it); shown ones
    // hide with it.
    void ToggleWindows();
    int OpenSave() { return play_.OpenSave(); }
    int AskQuickSave() { return play_.AskQuickSave(); }
    // "save\`name`" written with the thumbnail of the scene, or read and checked whole into
    // the play's place; 1 on success, 0 in an extras mode or for a missing or damaged save.
    int SaveGame(std::string_view name) override;
    int LoadGame(std::string_view name) override;
    // --- The save and load screen ---

    // 1 when "save\`name`" can be opened for reading.
    int SaveExists(std::string_view name);
    // The thumbnail of the save `name` stretched onto (x, y, w, h) of `target`; 0, drawing
    // nothing, for a missing, short or damaged file.
    int DrawSaveThumbnail(std::string_view name, CDirectDrawSurface& target, int x, int y, int w,
                          int h);
    // `target` cleared to black with alpha 0, then the save's date at (x, y), its scene title at
    // (x + 250, y) and four lines of its excerpt from (x, y + 48), white at size 24; 0, with the
    // target only cleared, for a missing, short or damaged file.
    int DrawSaveInfo(std::string_view name, CDirectDrawSurface& target, int x, int y);
    // The save screen's page and slot (each 0 to 9) kept in the options for its next opening.
    int SetLastSaveSlot(int page, int slot);
    // The save screen that the script's SaveRun opened has closed.
    void ClearSaveRequest() { play_.advance.saveRunPending = 0; }
    // Deletes "save\`name`"; a name with a folder in it deletes nothing.
    void DeleteSave(std::string_view name) override;

    // The title question of AskTitleReturn that waits for its answer, for the screens over the
    // scene: pending until cleared, and the number of the dialog's question it waits for.
    int IsTitleQuestionPending() const { return play_.advance.titleReturnPending; }
    int TitleQuestionNumber() const { return play_.advance.titleQuestion; }
    void ClearTitleQuestion() { play_.advance.titleReturnPending = 0; }
    // 1 when StartPlay could load "save\`name`" (read and checked, nothing restored).
    int CanLoadGame(std::string_view name);
    // The quick save and the save taken at the last choice, loaded; 0 in an extras mode.
    int QuickLoad() { return LoadGame("saveq.sav"); }
    int LoadLastChoice() { return LoadGame("save_sel.sav"); }

    // --- Settings ---

    // At start-up: the default options, the variables from "variable.csv", then "option.dat";
    // then the display mode the options ask for.
    void InitSystemData();
    // Writes "sys\`name`"; 1, or 0 (logged) when it cannot be written.
    int WriteSystemData(std::string_view name);
    OptionBlock& GetOptions() { return play_.Options(); }
    CSystemData& GetSystemData() { return play_.GetSystemData(); }
    // 1 when the event picture `name` was shown in some play.
    int IsCgSeen(std::string_view name);

    CDirectDrawSurface& GetCountdown(int index) { return countdown_[index]; }

    // --- Sound: the screens' own channels and the backlog's voices ---

    void ApplyVolumes() { play_.sound.ApplyVolumes(); }
    CSoundProcess* GetSystemChannel(int n) { return play_.sound.GetSystemChannel(n); }
    int PlaySystemSound(int n, std::string_view file, int loop, int fadeMs) {
        return play_.sound.PlaySystemSound(n, file, loop, fadeMs);
    }
    int StopSystemSound(int n, int ms) { return play_.sound.StopSystemSound(n, ms); }
    int PauseSystemSound(int n) { return play_.sound.PauseSystemSound(n); }
    int IsSystemSoundPlaying(int n) { return play_.sound.IsSystemSoundPlaying(n); }
    void ReplayVoices() { play_.sound.ReplayVoices(); }
    // Every scenario voice channel stops.
    void StopVoices() { play_.sound.StopVoices(); }

    // --- The backlog screen ---

    BacklogStore& GetBacklog() { return play_.windows.Backlog(); }
    // The text engine horizontal or vertical, in the message face, left-aligned, as the backlog
    // lays out its entries; RestoreWindowFont gives the current window its settings back, so
    // the play's next line is laid out as before the backlog.
    int SetDefaultFont(int vertical);
    void RestoreWindowFont() { play_.windows.ApplyFontState(); }
    // A looping movie the player has asked to see only as its still: the screens opened over
    // the scene show the still, not the running frame.
    bool ShowsMovieStill();
    // --- The scene behind the screens ---

    // The scene with the movie's frame (or its still) and the zoom windows, for a screen opened
    // over it to draw each frame behind itself; 1.
    int RenderSceneMovie(CDirectDrawSurface& target);
    int RenderSceneStill(CDirectDrawSurface& target);
    // The scene with the zoom windows and, with `withWindows` 1, the eyes, the message windows
    // and the button bar over them: what the save and load screen fades back to.
    int DrawFrame(CDirectDrawSurface& target, int withWindows, int movieFrame);
    // The highlight of every slot's picture (save thumbnails).
    int DrawSlotHighlights(CDirectDrawSurface& target);
    // The weather effects that run stop drawing (0) or draw again (1).
    int SetWeatherVisible(int on);

    // --- What the screens over the scene ask of it ---

    // The title question from a screen over the scene; 0 when no play runs.
    int AskTitleReturn();
    // A screen's first step each frame: once the title question's dialog has gone, a yes returns
    // to the title (1). A question left from a play that has ended acts on nothing.
    int AnswerTitleQuestion() { return playing_ ? play_.AnswerTitleQuestion() : 0; }
    // Window 0's frame again, in the options' window colour and opacity.
    int BuildWindowFrame();
    // A looping movie the script started that the player no longer plays starts again, paused
    // when the play had paused it; when the options' movie switch allows it.
    void RestartLoopingMovie();

    // --- Task ---

    // Phase 0: the scene's rules and the script.
    void Update();
    // Phase 1: the scene into the back surface.
    void OnDraw();
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    CScenePlay& Play() { return play_; }

private:
    // The application's files, read flags and log, taken when a play or the settings start:
    // the application opens its archives after it created the scene.
    void Wire();
    SceneMovieView MovieView();
    // Cross-fades the back surface over a second from `oldPicture` (a copy of the screen as it
    // stands) to `newPicture`; true when the fade runs.
    bool StartCross(CDirectDrawSurface& oldPicture, CDirectDrawSurface& newPicture);
    // The settings' right-click action; `wasSkipping`: skip ran before the click stopped it.
    int OnRightClick(bool wasSkipping);
    // The press at `lParam` falls on a button of the running bar.
    bool IsOverBarButton(intptr_t lParam);

    // SceneHost
    bool IsSceneRunning() const override;
    bool IsBarButtonVisible() const override;
    void SetBarButtonVisible(bool visible) override;
    void SetBarSkip(int on) override;
    void SetBarAuto(int on) override;
    void SetBarTexts(std::string_view title, std::string_view date) override;
    void ReloadBarButtons() override;
    void SetFrameRate(int framesPerSecond) override;
    bool IsDialogShown() const override;
    int DialogAnswer() const override;
    void ResumeOverlays() override;
    int OpenScreen(SceneScreen screen) override;
    int OpenQuestion(int question) override;
    int QuestionNumber() const override;
    // The movie player's own end: a movie that could not start has ended too.
    bool IsMovieFinished() override;
    void OnPlayEnded() override;

    // ImageHost
    bool StartTransition(const SceneTransition& transition) override;
    WeatherEffects Weather() override;
    CMovieDxShow* Movie() override;
    bool IsMpgMovie() const override;

    CScenePlay play_;
    // The transition the scene waits for, until its callback came; a play that ends first
    // cancels it.
    CTransitionTask* transition_ = nullptr;
    // Between StartPlay and the end of the play: a callback that comes later finds no play.
    bool playing_ = false;
    // Movies are shown (1) or only their stills (0), as "movie.ini" says.
    int movieFrames_ = 1;
    std::array<CDirectDrawSurface, kCountdownCount> countdown_;
    // Stands for the button bar's switch when the bar defines no button: a game without a bar
    // still lets skip and auto run.
    bool barButtonVisible_ = false;
};
