#pragma once
// A scene without its task: the components the runner and the commands work on, scripts held in
// memory, and a play control that records what the commands asked of the play.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "game/debug_viewers.h"
#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "scene/command_table.h"
#include "scene/flow_commands.h"
#include "scene/scene_advance.h"
#include "scene/scene_choices.h"
#include "scene/scene_context.h"
#include "scene/scene_extras.h"
#include "scene/scene_host.h"
#include "scene/scene_play.h"
#include "scene/scene_script.h"
#include "scene/scene_slots.h"
#include "scene/scene_sound.h"
#include "scene/scene_windows.h"
#include "scene/scene_zooms.h"
#include "tests/game/stored_text.h"
#include "tests/platform/temp_folder.h"

namespace scene_test {

// Scripts are written here in UTF-8 with "\n"; the game reads CP932 with CR LF.
inline std::string GameText(std::string_view utf8) {
    return stored_text::AsStored(utf8);
}

using Files = std::map<std::string, std::string>;  // by lower-cased name

// The bytes window `n` holds, breaks written in the script included, as the game read them.
inline std::string WindowText(const CSceneWindows& windows, int n) {
    std::string text;
    const MessageBuffer& block = *windows.GetWindowBlock(n);
    for (int i = 0; i < block.glyphCount; ++i)
        text += message::GlyphText(block.glyphs[i]);
    return text;
}

// Reads `files` as the game reads an archive.
inline game::ArchiveReader MemoryReader(const Files& files) {
    return [&files](std::string_view name, std::vector<uint8_t>& bytes) {
        const auto it = files.find(platform::FoldCase(name));
        if (it == files.end())
            return false;
        bytes.assign(it->second.begin(), it->second.end());
        return true;
    };
}

// The read flags over every file of `files`, as the start-up builds them.
inline void BuildReadFlags(CKidoku& kidoku, const Files& files) {
    std::vector<std::string> names;
    for (const auto& [file, text] : files)
        names.push_back(file);
    kidoku.Build(names, MemoryReader(files));
}

class RecordingPlay : public ScenePlayControl {
public:
    RecordingPlay(OptionBlock& options, CVariableList& variables, CSceneScript& script)
        : options_(options), variables_(variables), script_(script) {}

    int SetSkipMode(int on) override {
        if (on && !allowModes)
            return 0;
        options_.skipMode = on;
        return 1;
    }
    int SetAutoMode(int on) override {
        if (on && !allowModes)
            return 0;
        options_.autoMode = on;
        return 1;
    }
    int GetExtrasMode() const override { return extras.GetMode(); }
    void SetExtrasMode(int mode) override { extras.SetMode(mode, variables_); }
    int ReturnToTitle() override {
        calls.push_back("ReturnToTitle");
        return 0;
    }
    int LoadGame(std::string_view name) override {
        calls.push_back("LoadGame " + std::string(name));
        return 1;
    }
    int RedrawWithCross() override {
        calls.push_back("RedrawWithCross");
        return 1;
    }
    void ShowSceneTitle() override { calls.push_back("ShowSceneTitle"); }
    void ShowSystemBar(int hide) override {
        calls.push_back("ShowSystemBar " + std::to_string(hide));
    }
    int OpenSave() override {
        calls.push_back("OpenSave");
        return 0;
    }
    int RunTarot() override {
        calls.push_back("RunTarot");
        return 1;
    }
    int BeginDemo(int value, std::string_view file, std::string_view label) override {
        return extras.BeginDemo(value, file, label, variables_);
    }
    void EndDemo() override { extras.EndDemo(script_, variables_); }

    bool allowModes = true;
    CSceneExtras extras;
    std::vector<std::string> calls;

private:
    OptionBlock& options_;
    CVariableList& variables_;
    CSceneScript& script_;
};

// Integer variables x, y, z and w over the whole int range, "small" from 0 to 6, the scene
// variables of the extras modes, and the string variables s and t.
inline constexpr char kVariables[] =
    "kind,name,value,min,max\r\n"
    "INT,g_scene_mode,0,0,1\r\n"
    "INT,g_scene_page,0,0,9\r\n"
    "INT,g_scene_no,0,0,50\r\n"
    "INT,x,0,-2147483648,2147483647\r\n"
    "INT,y,0,-2147483648,2147483647\r\n"
    "INT,z,0,-2147483648,2147483647\r\n"
    "INT,w,0,-2147483648,2147483647\r\n"
    "INT,small,0,0,6\r\n"
    "STR,s,\r\n"
    "STR,t,\r\n";

class SceneFixture {
    // First: the sound channels of the scene need the platform when they are made.
    platform::headless::HeadlessBackend& backend_;

public:
    SceneFixture() : backend_(platform::headless::InstallHeadless()) {
        variables.LoadFromText(kVariables);
        windows.Attach(&messageText, {});
        RegisterFlowCommands(commands);
        script.Attach(MemoryReader(files), &kidoku,
                      [this](std::string_view message, std::string_view detail) {
                          log.emplace_back(std::string(message) + " [" + std::string(detail) + "]");
                      });
    }

    platform::headless::HeadlessBackend& Backend() { return backend_; }

    // Adds a script (UTF-8 source) under `name`.
    void AddScript(const std::string& name, std::string_view source) {
        files[platform::FoldCase(name)] = GameText(source);
    }
    // Builds the read flags over the scripts added so far and starts `name` from its beginning.
    void Start(const std::string& name) {
        BuildReadFlags(kidoku, files);
        script.Clear();
        script.Load(name);
        script.SetPosition(0);
    }

    // One tag, as the runner hands it over.
    int Exec(std::string_view tagUtf8) { return commands.Exec(ctx, GameText(tagUtf8)); }
    int Value(std::string_view name) const { return variables.GetValue(name); }
    std::string String(std::string_view name) const {
        const StrVariable* v = variables.FindStr(name);
        return v ? std::string(platform::FieldText(v->value)) : std::string();
    }
    // The position just behind the first occurrence of `marker` (UTF-8) in the current script.
    int Behind(std::string_view marker) const {
        const std::string m = GameText(marker);
        const size_t at = script.Text().find(m);
        return at == std::string_view::npos ? -1 : static_cast<int>(at + m.size());
    }

    Files files;
    std::vector<std::string> log;
    CVariableList variables;
    OptionBlock options;
    CKidoku kidoku;
    CSceneScript script;
    CSceneAdvance advance;
    CMessageText messageText;
    CSceneWindows windows;
    CSceneChoices choices;
    CSceneSlots slots;
    CSceneZooms zooms;
    CSceneSound sound;
    CommandSet commands;
    platform::Random random;
    RecordingPlay play{options, variables, script};
    SceneContext ctx{variables, options, script, advance, windows,  choices,
                     slots,     zooms,   sound,  play,    commands, random};
};

// The surroundings of the scene in memory: what the rules asked of them is kept for the test.
class RecordingHost : public SceneHost {
public:
    bool IsSceneRunning() const override { return running; }
    bool IsBarButtonVisible() const override { return barVisible; }
    void SetBarButtonVisible(bool visible) override { barVisible = visible; }
    void SetBarSkip(int on) override { barSkip = on; }
    void SetBarAuto(int on) override { barAuto = on; }
    void SetBarTexts(std::string_view title, std::string_view date) override {
        barTitle = title;
        barDate = date;
    }
    void ReloadBarButtons() override { ++barReloads; }
    void SetFrameRate(int framesPerSecond) override { frameRate = framesPerSecond; }
    bool IsDialogShown() const override { return dialogShown; }
    int DialogAnswer() const override { return dialogAnswer; }
    void ResumeOverlays() override { ++overlayResumes; }
    int ReturnToTitle() override {
        ++titleReturns;
        if (play)
            play->EndPlay();
        running = false;
        return 0;
    }
    int OpenScreen(SceneScreen screen) override {
        screens.push_back(screen);
        return openScreens ? 1 : 0;
    }
    int OpenQuestion(int question) override {
        questions.push_back(question);
        return 1;
    }
    int SaveGame(std::string_view name) override {
        saved.emplace_back(name);
        return saveAnswer;
    }
    int LoadGame(std::string_view name) override {
        loaded.emplace_back(name);
        return readsSaves && play ? play->ReadSave(name) : loadAnswer;
    }
    void DeleteSave(std::string_view name) override { deleted.emplace_back(name); }
    int RedrawWithCross() override {
        ++redraws;
        return 1;
    }
    bool IsMovieFinished() override { return movieFinished; }
    void OnPlayEnded() override { ++playsEnded; }

    CScenePlay* play = nullptr;
    bool running = true;
    bool barVisible = true;
    int barSkip = 0;
    int barAuto = 0;
    std::string barTitle;
    std::string barDate;
    int barReloads = 0;
    int frameRate = 30;
    bool dialogShown = false;
    int dialogAnswer = 0;
    int overlayResumes = 0;
    int titleReturns = 0;
    std::vector<SceneScreen> screens;  // asked to open, in order
    bool openScreens = true;
    std::vector<int> questions;
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
    int saveAnswer = 1;
    int loadAnswer = 0;
    // LoadGame reads the save into the play, as the scene does, instead of answering loadAnswer.
    bool readsSaves = false;
    std::vector<std::string> deleted;
    int redraws = 0;
    bool movieFinished = false;
    int playsEnded = 0;
};

// A whole play without its task: the scene's rules over scripts and tables in memory and a
// game folder of its own.
class PlayFixture {
    // First: the scene's sound channels need the platform when they are made.
    platform::headless::HeadlessBackend& backend_;

public:
    explicit PlayFixture(std::string variableTable = kVariables)
        : backend_(platform::headless::InstallHeadless()) {
        // The play makes its pictures on this backend's display, not on one an earlier test
        // left behind.
        GetDirectDrawManager().Init(0, 0);
        data["variable.csv"] = std::move(variableTable);
        variables.LoadFromText(data["variable.csv"]);
        host.play = &play;
        SceneServices services;
        services.readScript = MemoryReader(scripts);
        services.readData = MemoryReader(data);
        services.log = [this](std::string_view message, std::string_view detail) {
            log.emplace_back(std::string(message) + " [" + std::string(detail) + "]");
        };
        services.readFlags = &kidoku;
        services.baseFolder = Base();
        services.host = &host;
        services.messageText = &messageText;
        services.screen = &screen;
        services.images.surfaceViewer = &surfaceViewer;
        play.Attach(std::move(services));
    }
    platform::headless::HeadlessBackend& Backend() { return backend_; }
    const std::filesystem::path& Base() const { return base_.path(); }

    void AddScript(const std::string& name, std::string_view source) {
        scripts[platform::FoldCase(name)] = GameText(source);
    }
    // The read flags over every script added so far, as the start-up builds them.
    void BuildReadFlags() { scene_test::BuildReadFlags(kidoku, scripts); }
    // One frame of the scene task: its update, its windows (revealing their text), then a
    // frame's time.
    void Frame() {
        play.Update();
        play.DrawWindows(screen);
        backend_.clock().Advance(33);
    }
    // The text window `n` holds.
    std::string Text(int n = 0) const { return WindowText(play.windows, n); }
    int Value(std::string_view name) const { return variables.GetValue(name); }

    Files scripts;
    Files data;
    std::vector<std::string> log;
    CVariableList variables;
    CKidoku kidoku;
    RecordingHost host;
    CMessageText messageText;
    // Has no pixels: the windows draw nothing, but their text is revealed as on the screen.
    CDirectDrawSurface screen;
    CViewerSurf surfaceViewer;
    CScenePlay play{variables};

private:
    platform::testing::TempFolder base_;
};

}  // namespace scene_test
