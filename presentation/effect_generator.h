#pragma once
// Two effects that belong to the roster but that no scene, command or screen starts: the
// emitter-driven effect generator and the snow effect with its own private task list.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "engine/task.h"
#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CEffectObjectManager : public CScreenTask {
public:
    CEffectObjectManager() {
        SetClassNames("CEffectObjectManager", game_texts::kLabelEffectObjectManager);
    }
};

// A task without a receiver.
class CSnowEffect : public CTask {
public:
    CSnowEffect() { SetName("CSnowEffect"); }
};
