#pragma once
// How the current play was started (the extras mode) and the demo record: a play started from
// an extras screen returns there, a demo returns to where the script started it.
//
// The three scene variables tell the scripts how they are being played: "g_scene_mode" 1 for a
// replay or a demo, "g_scene_page" and "g_scene_no" the replayed scene of the scene-replay
// screen counted from 1.

#include <array>
#include <string_view>

class CSceneScript;
class CVariableList;

class CSceneExtras {
public:
    enum Mode {
        kNormalPlay = 0,
        kCgGallery = 1,
        kSceneReplay = 2,
        kMusicMode = 3,
        kTreasureCollection = 4,
        kDemo = 5,
        kSpecialPlay = 6,
    };
    // The save that keeps the play a special play was entered from; its end restores it.
    static constexpr char kSpecialSave[] = "special.sav";

    struct DemoRecord {
        int active = 0;
        int kind = 0;  // the value DemoRun passes (2); nothing reads it
        int modeBefore = kNormalPlay;
        std::array<char, 260> file{};  // empty: the demo returns within the current script
        std::array<char, 260> label{};
    };

    int GetMode() const { return mode_; }
    // Stores `mode` (any value) and sets the scene variables for it; `replayPage` and
    // `replayScene` are the scene-replay screen's page and scene (mode 2 only).
    void SetMode(int mode, CVariableList& variables, int replayPage = 0, int replayScene = 0);

    // Enters demo mode, remembering where to return. A file name that does not fit a script
    // name is refused (0) and nothing changes.
    int BeginDemo(int kind, std::string_view file, std::string_view label,
                  CVariableList& variables);
    // Back to the remembered label and mode; nothing when no demo runs.
    void EndDemo(CSceneScript& script, CVariableList& variables);
    const DemoRecord& Demo() const { return demo_; }

private:
    int mode_ = kNormalPlay;
    DemoRecord demo_;
};
