/*
 * Turns a button's name into a command and carries that command out on the scene. BarCommandOf
 * looks the name up in a fixed table, and RunBarCommand acts on the result in two stages: title,
 * quit and voice replay work at any time, while the others need the scene to be in the
 * application's task list.
 */
#include "scene/bar_commands.h"

#include <array>
#include <utility>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "scene/game_main.h"
#include "velmora_scene/scene_texts.h"

BarCommand BarCommandOf(std::string_view name) {
    // Several names may lead to one command, as the four backlog names do, so the table cannot be
    // turned round to get a name from a command.
    static const std::array<std::pair<std::string_view, BarCommand>, 15> kNames{{
        {scene_texts::kCommandAuto, BarCommand::kAuto},
        {scene_texts::kCommandSkip, BarCommand::kSkip},
        {scene_texts::kCommandSave, BarCommand::kSave},
        {scene_texts::kCommandLoad, BarCommand::kLoad},
        // The bar's own name for its backlog button, beside the key table's two.
        {scene_texts::kCommandBacklog, BarCommand::kBacklog},
        {scene_texts::kCommandLog, BarCommand::kBacklog},
        {scene_texts::kCommandHistory, BarCommand::kBacklog},
        {scene_texts::kCommandHistoryUp, BarCommand::kBacklog},
        {scene_texts::kCommandConfig, BarCommand::kConfig},
        {scene_texts::kCommandFlow, BarCommand::kFlow},
        {scene_texts::kCommandAffection, BarCommand::kAffection},
        {scene_texts::kCommandHideWindows, BarCommand::kHideWindows},
        {scene_texts::kCommandTitle, BarCommand::kTitle},
        {scene_texts::kCommandQuit, BarCommand::kQuit},
        {scene_texts::kCommandVoice, BarCommand::kVoice},
    }};
    for (const auto& [text, command] : kNames) {
        if (name == text)
            return command;
    }
    return BarCommand::kNone;
}

void RunBarCommand(CGameMain& scene, BarCommand command) {
    CScenePlay& play = scene.Play();
    // Without an application this is false, and only the commands of the first switch still work.
    const bool running = g_pApp && g_pApp->GetTaskList().IsLinked(&scene);
    // Each case here returns, so the running test below applies only to what falls through
    // default.
    switch (command) {
        case BarCommand::kTitle:
            play.AskTitleReturn();
            return;
        case BarCommand::kQuit:
            if (g_pGameApp)
                g_pGameApp->OnQuitRequest();
            return;
        case BarCommand::kVoice:
            scene.ReplayVoices();
            return;
        default:
            break;
    }
    if (!running)
        return;
    switch (command) {
        case BarCommand::kAuto:
            play.ToggleAuto();
            break;
        case BarCommand::kSkip:
            play.ToggleSkip();
            break;
        case BarCommand::kSave:
            play.OpenSave();
            break;
        case BarCommand::kLoad:
            play.OpenLoad();
            break;
        case BarCommand::kBacklog:
            play.OpenBacklog();
            break;
        case BarCommand::kConfig:
            play.OpenConfig();
            break;
        case BarCommand::kFlow:
            play.OpenFlow();
            break;
        case BarCommand::kAffection:
            play.OpenAffection();
            break;
        case BarCommand::kHideWindows:
            // Skip and auto are stopped before the windows are toggled, so neither goes on
            // advancing the text while the windows are hidden. Both stops also happen when the
            // toggle brings the windows back.
            scene.StopSkip();
            scene.StopAuto();
            scene.ToggleWindows();
            break;
        default:
            break;
    }
}
