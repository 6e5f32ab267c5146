#pragma once
// When the scene moves on: the click state fed by mouse and keys, the key wait and the timed
// wait that the script sets, and the requests that the scene's next update answers.
// Skip and auto themselves live in the option block, which the settings file stores.

#include <cstdint>

class CSceneAdvance {
public:
    // Click state values.
    static constexpr int kNoClick = 0;
    static constexpr int kHeld = 1;     // the button is still down
    static constexpr int kAdvance = 2;  // advance requested
    static constexpr int kPressed = 3;  // the left button went down this frame

    // 2 becomes 0 and 3 becomes 1 at the end of an update; other values stay.
    static int ReduceClickState(int state);

    // A new play: every wait and request cleared.
    void Clear();

    // 0 cancels a running timed wait; otherwise it runs `ms` from `now`.
    void StartTimedWait(uint32_t ms, uint32_t now);
    // True while a timed wait runs; a wait whose time is over is cleared and reads false.
    bool IsTimedWaitRunning(uint32_t now);
    bool HasTimedWait() const { return timedWaitRunning_ != 0; }

    int clickState = kNoClick;
    int returnState = 0;  // left by the command dispatcher; nothing reads it
    int keyWait = 0;      // the script waits for an advance
    int movieActive = 0;  // a movie started by the script plays
    int mouseMoved = 0;   // the mouse moved since the choice list last looked
    int mouseX = 0;       // where the mouse is, in screen coordinates
    int mouseY = 0;
    int arrowKey = 0;  // 0 none, 1 left, 2 right, 3 up, 4 down
    int barShown = 0;  // the script allows the button bar (SystemIcon)
    int titleReturnPending = 0;
    int titleQuestion = 0;  // the number of the dialog's question the pending flag waits for
    int quickSavePending = 0;
    int saveRunPending = 0;  // SaveRun opened the save screen; cleared when it closes
    int voiceOnLine = 0;     // a voice started with the current line

private:
    int timedWaitRunning_ = 0;
    uint32_t timedWaitStart_ = 0;
    uint32_t timedWaitLength_ = 0;
};
