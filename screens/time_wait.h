#pragma once
// The timed wait of the title's intro.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"

class CTimeWait : public CScreenTask {
public:
    CTimeWait() { SetClassNames("CTimeWait", "CTimeWait"); }
};
