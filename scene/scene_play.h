#pragma once
// The in-game scene's state and rules, apart from its task: the play's components, the start
// and end of a play, the per-frame update that decides when the script moves on, skip and auto,
// the extras modes and the demo. The scene task (CGameMain) owns one and runs its update in
// phase 0; everything the rules need from the application goes through a SceneHost.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "game/file_source.h"
#include "platform/random.h"
#include "scene/command_table.h"
#include "scene/save_data.h"
#include "scene/scene_advance.h"
#include "scene/scene_choices.h"
#include "scene/scene_composer.h"
#include "scene/scene_context.h"
#include "scene/scene_extras.h"
#include "scene/scene_host.h"
#include "scene/scene_images.h"
#include "scene/scene_script.h"
#include "scene/scene_slots.h"
#include "scene/scene_sound.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_windows.h"
#include "scene/scene_zooms.h"

class CDirectDrawSurface;
class CEventCgList;
class CImageAliasTable;
class CKidoku;
class CMessageText;
class CSystemData;
class CVariableList;
class CViewerNumList;
class CViewerSound;
class SceneHost;
struct OptionBlock;

// What the scene reads and writes outside its own state.
struct SceneServices {
    game::ArchiveReader readScript;  // the script archive
    game::ArchiveReader readData;    // the data archive ("variable.csv")
    game::ErrorLog log;
    CKidoku* readFlags = nullptr;
    std::filesystem::path baseFolder;  // "sys\" and "save\" lie below it
    SceneHost* host = nullptr;
    CMessageText* messageText = nullptr;       // lays out and draws the windows' text
    CSceneWindows::PictureLoader loadPicture;  // the picture archives
    CViewerScript* scriptViewer = nullptr;     // shown every script that loads
    CViewerNumList* variableViewer = nullptr;  // told of every script load
    CViewerSound* soundViewer = nullptr;       // lists the scenario's channels
    CDirectDrawSurface* screen = nullptr;      // the back surface, listed with the surface viewer
    CDirectDrawSurface* countdowns = nullptr;  // the five countdown sheets, 1 s to 5 s
    CSceneChoices::PictureLoader loadImage;    // pictures kept as they are (the hit map)
    // The scene's pictures, animations and the tables the image commands consult.
    ImageServices images;
    const CImageAliasTable* aliases = nullptr;
    const CEventCgList* cgList = nullptr;
    ImageHost* imageHost = nullptr;
};

class CScenePlay : public ScenePlayControl {
public:
    static constexpr char kMainScript[] = "main.txt";

    explicit CScenePlay(CVariableList& variables);
    ~CScenePlay() override;

    void Attach(SceneServices services);

    // --- A play ---

    // Everything a new play or a loaded game starts from: windows, choices, the script (null or
    // empty: "main.txt") from its start, the slots, zooms and channels.
    void InitPlay(std::string_view script);
    // A new play from `script` or, with `save`, the saved game; the variables come afresh from
    // "variable.csv" and the globals from "option.dat". Skip and auto end.
    void BeginPlay(std::string_view script, std::string_view save);
    // Releases what the play holds and writes the read flags.
    void EndPlay();
    // The special play: the current game is saved to "special.sav", which its end restores.
    void EnterSpecial(std::string_view script);

    // Phase 0 of the scene task, once a frame.
    void Update();
    // The message windows 2, 1 and 0 onto `target`, revealing their text at the player's
    // message speed; the auto wait counts from the frame the last glyph started.
    void DrawWindows(CDirectDrawSurface& target);
    // A screen or a fade opened over the scene has ended and the scene runs again.
    void OnChildDone() { advance.clickState = CSceneAdvance::kNoClick; }

    void StepScript();
    int ExecCommand(std::string_view tag);
    int EvalInt(std::string_view text) const;

    // --- ScenePlayControl ---

    int SetSkipMode(int on) override;
    int SetAutoMode(int on) override;
    void StopSkip();
    void StopAuto();
    int GetExtrasMode() const override { return extras.GetMode(); }
    void SetExtrasMode(int mode) override;
    // Mode 2 with the page and scene of the replay screen, counted from 0.
    void SetExtrasMode(int mode, int replayPage, int replayScene);
    int ReturnToTitle() override;
    int LoadGame(std::string_view saveName) override;
    int RedrawWithCross() override;
    void ShowSceneTitle() override;
    void ShowSystemBar(int hide) override;
    int OpenSave() override;
    int RunTarot() override;
    // The other screens the dispatcher and the right click open; each answers 1 when it opened.
    int OpenLoad();
    int OpenBacklog();
    int OpenConfig();
    int OpenFlow();
    int OpenAffection();
    // The question whether to return to the title; refused (0) when no play runs.
    int AskTitleReturn();
    // The same question asked from a screen over the scene, while the scene task waits for it.
    int AskTitleQuestion();
    // The title question's answer, once the dialog has gone: a yes returns to the title (1).
    int AnswerTitleQuestion();
    // The question whether to take the quick save; refused (0) when no normal play runs and
    // while a countdown runs or a picked row blinks: a save taken then would resume past the
    // choice.
    int AskQuickSave();
    // Skip and auto from keys, buttons and commands: a mode that is on switches off at once, one
    // that is off is requested and granted or dropped by the next update.
    void ToggleSkip();
    void ToggleAuto();
    int BeginDemo(int value, std::string_view file, std::string_view label) override;
    void EndDemo() override;
    int GetDemoRecord() const { return extras.Demo().active; }

    // The key wait ends (a click, auto or skip); voices stop when the player asks for it.
    void OnAdvance();
    // A movie that does not loop holds the script.
    bool IsMovieBlocking() const { return advance.movieActive != 0 && movie.loop == 0; }

    // --- Saved games ---

    // The play as a saved game, stamped with the local time; the caller adds the thumbnail.
    save_data::SaveRecord CaptureSave();
    // Writes "save\`name`" atomically with `thumbnail` (160 x 120, 24-bit); the settings file
    // is written first. 0 in an extras mode, for a name with a folder in it, or when the file
    // was not written whole (the old save is then kept).
    int WriteSave(std::string_view name, std::span<const uint8_t> thumbnail);
    // Reads "save\`name`" and, when it is sound, puts it in the place of the running play; a
    // load of any other file deletes "save_sel.sav". 0 for a missing file or in an extras mode,
    // and 0 with a line in the log for a short or damaged one: the play then goes on unchanged.
    int ReadSave(std::string_view name);
    // ReadSave's reading and checks without the restore: 1 when "save\`name`" could be
    // loaded, 0 (logged when damaged) when a load of it would be refused.
    int CheckSave(std::string_view name);
    // The checks and the restore of ReadSave over the bytes of a file; `record` is scratch.
    // Reads "save\`name`" into `record` for the save screen's summary: 1 only for a whole
    // file, so a missing, short or damaged one shows as an empty slot. Logs nothing, since the
    // screen reads the page again on every change; the load that refuses the file logs.
    int ReadSaveSummary(std::string_view name, save_data::SaveRecord& record) const;
    int LoadSaveBytes(std::span<const uint8_t> bytes, save_data::SaveRecord& record,
                      std::string_view name);

    // --- Settings ---

    OptionBlock& Options();
    CSystemData& GetSystemData() { return *systemData_; }

    // --- Components ---

    CSceneScript script;
    CSceneAdvance advance;
    CSceneWindows windows;
    CSceneChoices choices;
    CSceneSlots slots;
    CSceneZooms zooms;
    CSceneSound sound;
    CSceneExtras extras;
    WeatherRecord weather;
    CSceneSurfaces surfaces;
    CSceneComposer composer{slots, zooms, surfaces, platform::GlobalRandom()};
    MovieRecord movie;      // the script's movie; a looping one holds nothing
    int overlayResume = 0;  // put the foreground and the bar back at the next update

    // The command table; each group of commands registers itself here.
    CommandSet& Commands() { return commands_; }

private:
    // The scene may start skip or auto now: it runs, the bar shows, no choice waits.
    bool ModesAllowed() const;
    // A countdown or a picked row holds the list: nothing may open over it now.
    bool ChoiceHeld() const { return choices.countdown.active != 0 || choices.selecting != 0; }
    // The save, load, settings and flow-chart screens and the affection screen share their
    // refusals; in the treasure mode the three last ask to return to the title instead.
    int OpenOver(SceneScreen screen);
    bool IsCurrentLineRead() const;
    void UpdateChoiceList();
    void UpdateMaskChoice();
    // The list's rows and texts, its countdown; then the blink after a pick and its jump.
    void DrawChoices(CDirectDrawSurface& target);
    void DrawChoiceList(CDirectDrawSurface& target);
    void DrawChoicesAndSelect(CDirectDrawSurface& target);
    // After a pick or a timeout: the window and the list into the backlog, the countdown over.
    void EndChoiceList();
    void UpdateWaitsAndScript();
    // What makes a saved game unusable (empty when it is sound), read into `record`.
    // Reads "save\`name`" into `record` and checks it whole; a damaged file is logged.
    bool ReadSoundSave(std::string_view name, save_data::SaveRecord& record);
    // FindSaveFault, with the fault logged under the save's name; true when sound.
    bool CheckSaveBytes(std::span<const uint8_t> bytes, save_data::SaveRecord& record,
                        std::string_view name) const;
    std::string FindSaveFault(std::span<const uint8_t> bytes, save_data::SaveRecord& record) const;
    // A checked save record in the place of the play.
    void ApplySave(const save_data::SaveRecord& record);
    void RestoreChannels(const std::array<SoundChannelRecord, CSceneSound::kChannelCount>& records);
    // The play's named pictures, as the surface viewer lists them.
    void ListSurfacesWithViewer();
    // The movie record, the bar's texts and the weather effects of a loaded game.
    void RestoreMovieAndWeather(const MovieRecord& saved);

    CVariableList& variables_;
    std::unique_ptr<CSystemData> systemData_;
    CommandSet commands_;
    SceneServices services_;
    SceneImages images_;
    SceneContext context_;
};
