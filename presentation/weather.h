#pragma once
// The weather effects the scenario switches on and off: rain, snow and falling leaves.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CEasyRain : public CScreenTask {
public:
    CEasyRain() { SetClassNames("CEasyRain", game_texts::kLabelEasyRain); }
};

class CEasySnow : public CScreenTask {
public:
    CEasySnow() { SetClassNames("CEasySnow", game_texts::kLabelEasySnow); }
};

class CEasyLeaf : public CScreenTask {
public:
    CEasyLeaf() { SetClassNames("CEasyLeaf", game_texts::kLabelEasyLeaf); }
};
