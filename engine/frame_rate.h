#pragma once
// CFrameRate: the frame limiter. Each Wait ends the current frame slot: an early frame sleeps
// out the rest of it, a late one starts the next slot at once so the schedule catches up, and
// a stall of a quarter second or more starts the schedule afresh from now.

#include <cstdint>

class CFrameRate {
public:
    // 60 frames a second, the schedule not started.
    CFrameRate();
    virtual ~CFrameRate() = default;

    // 60 frames a second from now.
    void Reset();
    // `fps` frames a second from now; 0 turns pacing off (skip mode runs unthrottled).
    void SetFps(unsigned fps);
    unsigned GetFps() const { return fps_; }
    void Wait();

private:
    unsigned fps_ = 0;
    uint32_t baseTime_ = 0;  // start of the current frame slot on the engine clock
    // What the frames so far lasted beyond whole milliseconds, in 1/fps ms, carried from frame
    // to frame: frames last 1000 / fps ms on average exactly (33, 33, 34 ms at 30 fps), with no
    // drift.
    unsigned fraction_ = 0;
};
