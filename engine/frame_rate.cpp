#include "engine/frame_rate.h"

#include "engine/timer_resolution.h"
#include "platform/backend.h"

namespace {
// A frame later than this restarts the schedule instead of being caught up.
constexpr uint32_t kRestartAfterMs = 250;
}  // namespace

// Reads no clock: the display is built with the application, which may come before the
// platform; Init sets the rate (and the schedule's start) once the platform is up.
CFrameRate::CFrameRate() : fps_(60) {}

void CFrameRate::Reset() {
    fps_ = 60;
    baseTime_ = GetTime();
    fraction_ = 0;
}

void CFrameRate::SetFps(unsigned fps) {
    baseTime_ = GetTime();
    fps_ = fps;
    if (fps != 0)
        fraction_ = 0;
}

void CFrameRate::Wait() {
    const uint32_t now = GetTime();
    if (fps_ == 0)
        return;
    fraction_ += 1000;
    const uint32_t frameMs = fraction_ / fps_;
    fraction_ %= fps_;
    const uint32_t elapsed = now - baseTime_;
    if (elapsed < frameMs) {
        platform::Active().GetClock().SleepMs(frameMs - elapsed);
        baseTime_ += frameMs;
        return;
    }
    uint32_t over = elapsed - frameMs;
    if (over >= kRestartAfterMs)
        over = 0;
    baseTime_ = now - over;
}
