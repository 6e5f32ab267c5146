#include "engine/engine_statics.h"

namespace {

// Members are built in this order and destroyed in reverse.
struct EngineStatics {
    CTimerResolution timerResolution;
    CMathTable mathTable;  // empty until the application builds it for the screen
    CGlobalMouse mouse;
    // The DirectDraw manager and the list of managed surfaces follow here, then the registry
    // of streamed sound buffers and its lock.
    CErrorLog errorLog{"errorlog.txt"};
};

// Built on first use, so that a static object elsewhere that logs during its own construction
// finds them complete.
EngineStatics& Statics() {
    static EngineStatics statics;
    return statics;
}

// Built before main in any case, as the program's first static objects.
[[maybe_unused]] EngineStatics& g_builtAtStart = Statics();

}  // namespace

CTimerResolution& g_TimerResolution() {
    return Statics().timerResolution;
}
CMathTable& g_MathTable() {
    return Statics().mathTable;
}
CGlobalMouse& g_Mouse() {
    return Statics().mouse;
}
CErrorLog& g_ErrorLog() {
    return Statics().errorLog;
}
