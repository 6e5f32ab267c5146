#pragma once
// What the scene's rules need from around them: the scene's own task, the button bar, the
// display, the yes/no dialog, the screens opened over the scene, saved games and the movie
// player. The scene task implements it over the application; tests implement it in memory.

#include <string_view>

// The screens the scene opens over itself.
enum class SceneScreen { kSave, kLoad, kBacklog, kConfig, kFlow, kAffection, kTarot };

class SceneHost {
public:
    virtual ~SceneHost() = default;

    // The scene task is linked in the task list (it is not while a screen runs over it).
    virtual bool IsSceneRunning() const = 0;

    // The button bar's first top-level button: skip and auto may start only while it shows.
    virtual bool IsBarButtonVisible() const = 0;
    virtual void SetBarButtonVisible(bool visible) = 0;
    virtual void SetBarSkip(int on) = 0;
    virtual void SetBarAuto(int on) = 0;
    // The scene title and the date the bar shows.
    virtual void SetBarTexts(std::string_view title, std::string_view date) = 0;
    // The bar's button definitions read again for a new play.
    virtual void ReloadBarButtons() = 0;

    // The frame rate outside skip mode.
    static constexpr int kNormalFrameRate = 30;
    // 0: no frame limit (skip mode).
    virtual void SetFrameRate(int framesPerSecond) = 0;

    virtual bool IsDialogShown() const = 0;
    // The last answer of the yes/no dialog: 1 yes, 3 no.
    virtual int DialogAnswer() const = 0;

    // The scene's foreground and the button bar, taken out while a full screen was shown, go
    // back into the task list.
    virtual void ResumeOverlays() = 0;
    // Closes the screens over the scene, ends the play and the scene task, and opens the screen
    // the play came from.
    virtual int ReturnToTitle() = 0;
    // Opens a screen over the scene (the scene task ends until it closes); 1 when it opened.
    virtual int OpenScreen(SceneScreen screen) = 0;
    // Opens the yes/no dialog with question `question`; 1 when it opened.
    virtual int OpenQuestion(int question) = 0;
    // The number of the question the dialog asked or answered last (each one has its own), so
    // that an answer is taken only by whoever asked that question; 0 without a dialog.
    virtual int QuestionNumber() const { return 0; }
    // Saved games of the "save\" folder; 1 on success.
    virtual int SaveGame(std::string_view name) = 0;
    virtual int LoadGame(std::string_view name) = 0;
    virtual void DeleteSave(std::string_view name) = 0;
    // Renders the scene and cross-fades to it over a second, the scene task suspended meanwhile.
    virtual int RedrawWithCross() = 0;

    // The movie started by the script has finished.
    virtual bool IsMovieFinished() = 0;
    // The play ended: the movie player, the scene's foreground, the button bar and the weather
    // effects stop.
    virtual void OnPlayEnded() = 0;
};
