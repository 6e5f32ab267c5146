#pragma once
// The base of every game object that runs per frame and may see window messages: the scene,
// every screen and dialog, every transition and weather effect. It is a task and a receiver at
// once, and it knows who opened it: when it ends it calls its owner back once, so the owner can
// resume. Its default receiver turns Enter and mouse-button releases into click flags.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/task.h"
#include "engine/wnd_receiver.h"

class CTaskManager;

class CScreenTask : public CTask, public CWndReceiver {
public:
    // An end callback: called with the owner when the screen ends. A plain callable, so a
    // screen can hand a fade a callback that resumes itself whatever the fade's owner class is;
    // CallbackOf makes one from a method of the owner's class.
    using EndCallback = std::function<int(CTask& owner)>;

    static constexpr uint32_t kScreenPriority = 0x80000000u;

    CScreenTask();
    // A screen destroyed while it runs leaves the task list, so no frame ever runs a freed task.
    ~CScreenTask() override;

    void SetOwner(CTask* owner) { owner_ = owner; }
    CTask* GetOwner() const { return owner_; }
    // `callback` is a method of the owner's own class, called on the owner by End.
    template <typename Owner>
    void SetEndCallback(int (Owner::*callback)()) {
        endCallback_ = CallbackOf(callback);
    }
    void SetEndCallback(EndCallback callback) { endCallback_ = std::move(callback); }
    void ClearEndCallback() { endCallback_ = nullptr; }
    // `callback` in the one type every screen's opener takes, whatever task class it belongs to:
    // it calls the method on the owner End hands it, which is of that class.
    template <typename Owner>
    static EndCallback CallbackOf(int (Owner::*callback)()) {
        static_assert(std::is_base_of_v<CTask, Owner>, "a callback is a method of a task");
        if (callback == nullptr)
            return nullptr;
        return [callback](CTask& owner) { return (static_cast<Owner&>(owner).*callback)(); };
    }
    bool HasEndCallback() const { return static_cast<bool>(endCallback_); }

    // Lists the receiver with the application window (as a game object) and adds the task at
    // `priority`, remembered for Suspend. Clears the click flags. Answers AddTask's result:
    // 0 added (afresh: an End while it was not running is forgotten), 2 already running (the
    // task keeps its place and a pending end; a pending detach is cancelled).
    int Start(uint32_t priority);
    // Ends the task at the end of the current phase and drops the receiver; then, when both an
    // owner and a callback are set, calls the callback on the owner, once: both are cleared
    // before the call (so an End from inside the callback calls nothing) and again after it
    // (so what the callback set on this screen is not called either).
    void End();
    // 1: takes a running screen out of the run without calling back. 0: puts a screen that is
    // not running back at its remembered priority.
    void Suspend(int suspend);
    // Start at the screen priority. Shaped as an end callback, so fades can resume the screen.
    int Restart();

    void SetInputEnabled(int enabled) { inputEnabled_ = enabled; }
    int GetInputEnabled() const { return inputEnabled_; }
    int GetClicked() const { return clicked_; }
    void SetClicked(int clicked) { clicked_ = clicked; }
    int GetDecided() const { return decided_; }
    void SetDecided(int decided) { decided_ = decided; }
    uint32_t GetStartPriority() const { return priority_; }

    // Enter released, or a left or right button released, sets clicked and decided while input
    // is enabled and the yes/no dialog is not shown. Answers 0 always, so later receivers see
    // the message too.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    // The receiver's name is the class name; the task's label adds what the screen is for, as
    // the task viewer lists it (for example "CConfig" and "CConfig::【コンフィグ】").
    void SetClassNames(std::string className, std::string label);

private:
    bool IsRunning() const;
    // Lists the receiver and adds the task at `priority`; AddTask's result.
    int Link(uint32_t priority);

    EndCallback endCallback_ = nullptr;
    CTask* owner_ = nullptr;
    int inputEnabled_ = 1;
    int clicked_ = 0;
    int decided_ = 0;
    uint32_t priority_ = kScreenPriority;
    CTaskManager* tasks_ = nullptr;  // the list Start added the task to
};
