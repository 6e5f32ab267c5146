#include "game/screen_task.h"

#include "engine/qlm_app.h"
#include "game/game_app.h"
#include "platform/messages.h"

CScreenTask::CScreenTask() {
    SetClassNames("CScreenTask", "CScreenTask");
}

CScreenTask::~CScreenTask() {
    if (tasks_ && tasks_->IsLinked(this))
        tasks_->RemoveTask(this);
    endCallback_ = nullptr;
    owner_ = nullptr;
}

void CScreenTask::SetClassNames(std::string className, std::string label) {
    SetReceiverName(std::move(className));
    SetName(std::move(label));
}

bool CScreenTask::IsRunning() const {
    return tasks_ && tasks_->IsLinked(this);
}

int CScreenTask::Link(uint32_t priority) {
    g_pApp->GetWindow().GetReceiverList().Add(this, 0);
    tasks_ = &g_pApp->GetTaskList();
    // An End of a screen that was not running leaves its kill flag set, and no sweep clears it;
    // a screen that is not running starts afresh. A running one keeps a pending end.
    if (!tasks_->IsLinked(this))
        SetKill(0);
    return tasks_->AddTask(this, priority);
}

int CScreenTask::Start(uint32_t priority) {
    if (!g_pApp)
        return 1;  // no application, nothing to run in
    priority_ = priority;
    const int result = Link(priority);
    clicked_ = 0;
    decided_ = 0;
    return result;
}

void CScreenTask::End() {
    SetKill(1);
    SetDetached(1);
    if (owner_ && endCallback_) {
        CTask* owner = owner_;
        const EndCallback callback = std::move(endCallback_);
        owner_ = nullptr;
        endCallback_ = nullptr;
        callback(*owner);
        owner_ = nullptr;
        endCallback_ = nullptr;
    }
    decided_ = 0;
}

void CScreenTask::Suspend(int suspend) {
    if (suspend) {
        if (IsRunning()) {
            SetKill(1);
            SetDetached(1);
        }
        return;
    }
    if (!IsRunning() && g_pApp)
        Link(priority_);
}

int CScreenTask::Restart() {
    return Start(kScreenPriority);
}

int CScreenTask::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    const bool click = (msg == platform::WM_KEYUP && wParam == platform::VK_RETURN) ||
                       msg == platform::WM_LBUTTONUP || msg == platform::WM_RBUTTONUP;
    // A click while the yes/no dialog asks its question answers the question; it is no click
    // for the fade, wait or scene below, which would otherwise be skipped by the same press.
    const bool underDialog = g_pGameApp && g_pGameApp->IsQuestionShown();
    if (click && inputEnabled_ == 1 && !underDialog) {
        clicked_ = 1;
        decided_ = 1;
    }
    return 0;
}
