#pragma once
// The in-game scene: the one task that plays a scenario. It owns the player's options and the
// global variables (the settings-and-globals file) and the five countdown pictures of timed
// choices.
//
// The application creates it at start-up with the rest of its roster. What the start-up and
// the quit question ask of it is here; the scene's own work comes with the change that builds
// it.

#include <array>
#include <memory>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "game/option_block.h"
#include "game/screen_task.h"

class CSystemData;
class CVariableList;

class CGameMain : public CScreenTask {
public:
    static constexpr int kCountdownCount = 5;

    // How a play was started.
    enum ExtrasMode {
        kNormalPlay = 0,
        kCgGallery = 1,
        kSceneReplay = 2,
        kMusicMode = 3,
        kTreasureCollection = 4,
        kDemo = 5,
        kSpecialPlay = 6,
    };

    // `variables` are the application's script variables, whose globals the settings file keeps.
    explicit CGameMain(CVariableList& variables);
    ~CGameMain() override;

    int GetExtrasMode() const { return extrasMode_; }
    void SetExtrasMode(int mode) { extrasMode_ = mode; }

    // At start-up: the default options, the variables from "variable.csv", then "option.dat";
    // then the display mode the options ask for.
    void InitSystemData();
    // Writes "sys\`name`"; 1, or 0 (logged) when it cannot be written.
    int WriteSystemData(std::string_view name);
    OptionBlock& GetOptions();
    CSystemData& GetSystemData() { return *systemData_; }

    CDirectDrawSurface& GetCountdown(int index) { return countdown_[index]; }
    // Skip and auto mode end, as when the player asks to quit.
    void StopAuto();
    void StopSkip();
    // The end of the program: the play ends and the scene's task with it.
    void Quit();

private:
    int extrasMode_ = kNormalPlay;
    std::unique_ptr<CSystemData> systemData_;
    std::array<CDirectDrawSurface, kCountdownCount> countdown_;
};
