#pragma once
// The developer viewers: task list, script listing, variables, surfaces and sounds.
// The application creates them at start-up with the rest of its roster; their own work
// comes with the change that builds them.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CViewerTask : public CScreenTask {
public:
    CViewerTask() { SetClassNames("CViewerTask", game_texts::kLabelViewerTask); }
};

class CViewerScript : public CScreenTask {
public:
    CViewerScript() { SetClassNames("CViewerScript", game_texts::kLabelViewerScript); }
};

class CViewerNumList : public CScreenTask {
public:
    CViewerNumList() { SetClassNames("CViewerNumList", game_texts::kLabelViewerNumList); }
};

class CViewerSurf : public CScreenTask {
public:
    CViewerSurf() { SetClassNames("CViewerSurf", game_texts::kLabelViewerSurf); }
};

class CViewerSound : public CScreenTask {
public:
    CViewerSound() { SetClassNames("CViewerSound", game_texts::kLabelViewerSound); }
};
