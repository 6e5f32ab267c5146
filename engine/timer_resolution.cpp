#include "engine/timer_resolution.h"

#include "platform/backend.h"

uint32_t GetTime() { return platform::Active().GetClock().NowMs(); }
