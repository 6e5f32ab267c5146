#pragma once
// Screen transitions: tasks that replace the picture on the screen surface by another one over
// a given time, drawing one frame of the effect in phase 1, and call their starter back once
// when the effect is complete or the player skips it. This file holds what every transition
// shares and the two plain ones, the cross fade and the fade through noise.
//
// Every Start takes the duration in milliseconds first and the owner and its end callback last,
// and answers 1 when the transition runs, 0 when it refused to start: a refused transition
// shows the new picture at once and never calls back, so its caller goes on by itself. No Start
// calls the callback it is given; a transition started again while it runs first finishes its
// earlier run, that run's callback included. Surfaces and planes passed to Start are borrowed
// until the callback has run.

#include <cstdint>
#include <type_traits>

#include "engine/surface_view.h"
#include "game/screen_task.h"

class CDirectDrawSurface;

// The clock of a transition of `steps` steps: step k has passed once k x msPerStep ms have gone
// by since the start, and each passed step counts stepsPerMs. With 256 steps this quantises the
// duration: 500 ms lasts 255 ms, 1000 ms lasts 765 ms.
struct TransitionClock {
    uint32_t time = 1;        // the duration, at least 1 ms
    uint32_t start = 0;       // the engine clock at the start
    uint32_t msPerStep = 1;   // never 0
    uint32_t stepsPerMs = 1;  // never 0

    void Set(uint32_t ms, uint32_t steps, uint32_t now);
    // Steps passed by `now`, before scaling: 0 while the first step has not passed.
    uint32_t Passed(uint32_t now) const { return (now - start) / msPerStep; }
    // The step reached by `now`, Passed x stepsPerMs, at most `last`.
    uint32_t Step(uint32_t now, uint32_t last) const;
};

class CTransitionTask : public CScreenTask {
public:
    // 1 while a run is in progress (started and not yet ended).
    int IsRunning() const;
    // Ends a run in progress as a skip does but without calling back, for an owner that is
    // going away.
    void Cancel();
    // The phase-1 handler: draws one frame of the effect, ends the run when it is complete or
    // the player skipped.
    virtual void Update() = 0;

protected:
    explicit CTransitionTask(const char* className);

    template <typename Owner>
    static EndCallback AsEndCallback(int (Owner::*callback)()) {
        return CallbackOf(callback);
    }
    // A run still in progress is finished as a skip finishes it, its callback called; every
    // start calls this before it stores anything of the new run.
    void FinishEarlierRun();
    // Stores the owner and callback and lists the task at the screen priority. Answers 1.
    int BeginRun(CTask* owner, EndCallback callback);
    // What a refused start shows: the whole new picture on the screen. The first refusal of
    // this transition is logged with `reason` (a script may refuse it every time round a
    // loop). Answers 0.
    int Refuse(CDirectDrawSurface* screen, CDirectDrawSurface* newPicture, const char* reason);
    // Copies the whole logical screen of `picture` onto `screen`, opaque.
    static void ShowWhole(CDirectDrawSurface* screen, CDirectDrawSurface* picture);
    // Ends the run as a skip does.
    virtual void Finish() = 0;

private:
    bool m_refusalLogged = false;
};

class CUpdateCross : public CTransitionTask {
public:
    CUpdateCross();

    // Fades `rect` (the whole logical screen when null) from `oldPicture` to `newPicture` on
    // `screen`.
    template <typename Owner>
    int Start(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
              CDirectDrawSurface* newPicture, const Rect* rect, std::type_identity_t<Owner>* owner,
              int (Owner::*callback)()) {
        return StartRun(ms, screen, oldPicture, newPicture, rect, owner, AsEndCallback(callback));
    }
    // The same with a callback of any form, called with `owner`.
    int Start(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
              CDirectDrawSurface* newPicture, const Rect* rect, CTask* owner,
              EndCallback callback) {
        return StartRun(ms, screen, oldPicture, newPicture, rect, owner, std::move(callback));
    }
    void Update() override;
    // Copies the rectangle of the new picture onto the screen and ends.
    void Finish() override;

private:
    int StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                 CDirectDrawSurface* newPicture, const Rect* rect, CTask* owner,
                 EndCallback callback);

    Rect m_rect;
    TransitionClock m_clock;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
};

class CUpdateNoise : public CTransitionTask {
public:
    CUpdateNoise();

    // Fades `rect` (the whole logical screen when null) from the old picture into fresh noise
    // over half the time, then from the noise to the new picture; `noise` is a screen-sized
    // work surface.
    template <typename Owner>
    int Start(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
              CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const Rect* rect,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, screen, oldPicture, newPicture, noise, rect, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // A skip keeps the frame last drawn.
    void Finish() override;

private:
    int StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                 CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const Rect* rect,
                 CTask* owner, EndCallback callback);

    Rect m_rect;
    TransitionClock m_clock;  // of the current half
    int m_half = 0;           // 0 old picture to noise, 1 noise to new picture
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    CDirectDrawSurface* m_noise = nullptr;
};
