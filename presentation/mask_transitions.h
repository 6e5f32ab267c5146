#pragma once
// Screen transitions led by a mask picture.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "game/screen_task.h"

class CUpdateMaskCross : public CScreenTask {
public:
    CUpdateMaskCross() { SetClassNames("CUpdateMaskCross", "CUpdateMaskCross"); }
};

class CUpdateImageBlind : public CScreenTask {
public:
    CUpdateImageBlind() { SetClassNames("CUpdateImageBlind", "CUpdateImageBlind"); }
};

class CUpdateImageCross : public CScreenTask {
public:
    CUpdateImageCross() { SetClassNames("CUpdateImageCross", "CUpdateImageCross"); }
};

class CUpdateImageCross_Direction : public CScreenTask {
public:
    CUpdateImageCross_Direction() {
        SetClassNames("CUpdateImageCross_Direction", "CUpdateImageCross_Direction");
    }
};
