#pragma once
// The commands the system buttons run, named as the key table names its functions: a button
// does what the key assigned to the same function does when it is released.

#include <string_view>

class CGameMain;

enum class BarCommand {
    kNone,
    kAuto,
    kSkip,
    kSave,
    kLoad,
    kBacklog,
    kConfig,
    kFlow,
    kAffection,
    kHideWindows,
    kTitle,
    kQuit,
    kVoice,
};

// The command of a button's name (compared byte for byte); kNone for a name that runs nothing.
BarCommand BarCommandOf(std::string_view name);

// Carries `command` out over the scene. The scene's own commands act only while the scene runs
// (not under a screen it opened); skip and auto switch off at once when on and are requested
// when off, as the scene's toggles do.
void RunBarCommand(CGameMain& scene, BarCommand command);
