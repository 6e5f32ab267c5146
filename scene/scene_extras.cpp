/*
 * Keeps the mode the play was started in and the single record of a running demo. SetMode stores
 * the mode and tells the scripts about it through three variables. BeginDemo notes the current
 * mode before switching to kDemo, and EndDemo jumps to the noted label and puts that mode back.
 */
#include "scene/scene_extras.h"

#include "game/variable_list.h"
#include "platform/text.h"
#include "scene/scene_script.h"

namespace {

void SetSceneVariables(CVariableList& variables, int mode, int page, int no) {
    variables.SetValue("g_scene_mode", mode);
    variables.SetValue("g_scene_page", page);
    variables.SetValue("g_scene_no", no);
}

}  // namespace

void CSceneExtras::SetMode(int mode, CVariableList& variables, int replayPage, int replayScene) {
    switch (mode) {
        case kNormalPlay:
        case kCgGallery:
            SetSceneVariables(variables, 0, 0, 0);
            break;
        case kSceneReplay:
            // The screen counts from 0 and the scripts from 1: page 0, scene 4 is reported as 1
            // and 5.
            SetSceneVariables(variables, 1, replayPage + 1, replayScene + 1);
            break;
        case kMusicMode:
        case kTreasureCollection:
        case kDemo:
            SetSceneVariables(variables, 1, 0, 0);
            break;
        // Special play and unknown modes leave the scene variables as they were.
        default:
            break;
    }
    mode_ = mode;
}

int CSceneExtras::BeginDemo(int kind, std::string_view file, std::string_view label,
                            CVariableList& variables) {
    // A name as long as the buffer is refused too, since the ending zero needs a place.
    if (file.size() >= CScriptParser::kFileNameSize)
        return 0;
    demo_ = DemoRecord{};
    demo_.active = 1;
    demo_.kind = kind;
    demo_.modeBefore = mode_;
    platform::CopyBounded(demo_.file, file);
    platform::CopyBounded(demo_.label, label);
    SetMode(kDemo, variables);
    return 1;
}

void CSceneExtras::EndDemo(CSceneScript& script, CVariableList& variables) {
    // Without a demo there is nowhere to return to, and resetting the mode would cut a replay
    // off from the screen it came from.
    if (!demo_.active)
        return;
    const DemoRecord demo = demo_;
    script.Jump(platform::FieldText(demo.file), platform::FieldText(demo.label));
    SetMode(demo.modeBefore, variables);
    demo_ = DemoRecord{};
}
