#pragma once
// What the script runner and the commands work on: the scene's components and the shared
// objects of the game. The scene assembles one context for its whole life; tests assemble one
// from the components alone.

#include <string_view>

class CommandSet;
class CSceneAdvance;
class CSceneChoices;
class CSceneScript;
class CSceneSlots;
class CSceneSound;
class CSceneWindows;
class CSceneZooms;
class CVariableList;
struct OptionBlock;
struct SceneImages;

namespace platform {
class Random;
}

// The operations of the play as a whole that commands and the runner ask of the scene: they
// reach screens, the button bar and the display, which only the scene task knows.
class ScenePlayControl {
public:
    virtual ~ScenePlayControl() = default;

    // Skip and auto mode. Switching on is granted only when the scene allows it (the answer is
    // then 1); switching off always succeeds.
    virtual int SetSkipMode(int on) = 0;
    virtual int SetAutoMode(int on) = 0;

    virtual int GetExtrasMode() const = 0;
    virtual void SetExtrasMode(int mode) = 0;
    // Ends the play and opens the screen the play came from.
    virtual int ReturnToTitle() = 0;
    // Restores a saved game of the "save\" folder; 1 when it was loaded.
    virtual int LoadGame(std::string_view saveName) = 0;
    // Shows the scene again through a cross-fade from the screen as it stands.
    virtual int RedrawWithCross() = 0;

    // Hands the scene title and the date text to the button bar.
    virtual void ShowSceneTitle() = 0;
    // 1 hides the bar's first button; 0 shows it again when the script allows the bar.
    virtual void ShowSystemBar(int hide) = 0;
    // Opens the save screen over the scene; 1 when it opened.
    virtual int OpenSave() = 0;
    // Opens the tarot screen over the scene; 1 when it opened.
    virtual int RunTarot() = 0;

    // 0 when the demo cannot start (its file name does not fit a script name).
    virtual int BeginDemo(int value, std::string_view file, std::string_view label) = 0;
    virtual void EndDemo() = 0;
};

struct SceneContext {
    CVariableList& variables;
    OptionBlock& options;
    CSceneScript& script;
    CSceneAdvance& advance;
    CSceneWindows& windows;
    CSceneChoices& choices;
    CSceneSlots& slots;
    CSceneZooms& zooms;
    CSceneSound& sound;
    ScenePlayControl& play;
    const CommandSet& commands;
    platform::Random& random;
    // The image commands' surroundings; null where a test assembles a context without them.
    SceneImages* images = nullptr;
};
