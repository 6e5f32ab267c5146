#pragma once
// Screen transitions that compute their shape: blinds, circles and wipes, patterns and water.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "game/screen_task.h"

class CUpdateBlind : public CScreenTask {
public:
    CUpdateBlind() { SetClassNames("CUpdateBlind", "CUpdateBlind"); }
};

class CUpdateCircle : public CScreenTask {
public:
    CUpdateCircle() { SetClassNames("CUpdateCircle", "CUpdateCircle"); }
};

class CUpdatePattern : public CScreenTask {
public:
    CUpdatePattern() { SetClassNames("CUpdatePattern", "CUpdatePattern"); }
};

class CUpdateWater : public CScreenTask {
public:
    CUpdateWater() { SetClassNames("CUpdateWater", "CUpdateWater"); }
};
