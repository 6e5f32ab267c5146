#pragma once
// The engine's static objects. They are built before main in a fixed order and destroyed in
// the reverse order at exit, so each may rely on those built before it; the application object
// lives wholly inside their lifetime. The engine log, g_ErrorLog(), is one of them.

#include "engine/error_log.h"
#include "engine/math_table.h"
#include "engine/mouse.h"
#include "engine/sound_manager.h"
#include "engine/timer_resolution.h"

CTimerResolution& g_TimerResolution();
CGlobalMouse& g_Mouse();
