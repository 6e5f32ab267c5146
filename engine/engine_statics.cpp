#include "engine/engine_statics.h"

namespace {

// Members are built in this order and destroyed in reverse.
struct EngineStatics {
    CTimerResolution timerResolution;
    CMathTable mathTable;  // empty until the application builds it for the screen
    CGlobalMouse mouse;
    // The DirectDraw manager with its list of managed surfaces is never destroyed (see
    // GetDirectDrawManager), so surfaces that outlive these objects still unregister safely.
    std::vector<CSoundBuffer*> streamRegistry;
    CCriticalSection streamRegistryLock;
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
std::vector<CSoundBuffer*>& g_StreamRegistry() {
    return Statics().streamRegistry;
}
CCriticalSection& g_StreamRegistryLock() {
    return Statics().streamRegistryLock;
}
CGlobalMouse& g_Mouse() {
    return Statics().mouse;
}
CErrorLog& g_ErrorLog() {
    return Statics().errorLog;
}
