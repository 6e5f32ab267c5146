#pragma once
// Screen transitions of the framework: the cross fade and the noise dissolve.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "game/screen_task.h"

class CUpdateCross : public CScreenTask {
public:
    CUpdateCross() { SetClassNames("CUpdateCross", "CUpdateCross"); }
};

class CUpdateNoise : public CScreenTask {
public:
    CUpdateNoise() { SetClassNames("CUpdateNoise", "CUpdateNoise"); }
};
