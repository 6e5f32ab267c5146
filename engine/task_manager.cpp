/*
 * Keeps tasks in a doubly linked list between two member sentinels and walks it once per phase. A
 * removal during the walk is bridged by running_ and resumeAt_, and killed tasks are unlinked by
 * the sweep that follows it. Removed tasks that asked for destruction move to a queue, which
 * EndFrame empties unless the last phase added to it.
 */
#include "engine/task_manager.h"

#include <utility>

CTaskManager::CTaskManager() {
    head_.SetName("HeadTask");
    tail_.SetName("TailTask");
    head_.priority_ = kHeadPriority;
    tail_.priority_ = kTailPriority;
    head_.LinkBehind(&tail_);
}

CTaskManager::~CTaskManager() {
    DeleteQueued();
}

int CTaskManager::AddTask(CTask* task, uint32_t priority) {
    if (priority == kTailPriority)
        return 1;
    if (IsLinked(task))
        return 2;
    task->priority_ = priority;
    CTask* node = &head_;
    // The strict comparison stops before equals: adding priority 5 to 3, 5, 9 puts the new task
    // between 3 and the old 5. The tail's priority exceeds every accepted one, so the walk ends
    // there at the latest.
    while (node->next_ && node->next_->priority_ < priority)
        node = node->next_;
    node->LinkBehind(task);
    return 0;
}

int CTaskManager::IsLinked(const CTask* task) const {
    for (const CTask* node = &head_; node; node = node->next_) {
        if (node == task)
            return 1;
    }
    return 0;
}

void CTaskManager::Unlink(CTask* task) {
    // A walk standing on this task goes on with the task that now follows its place.
    if (task == running_ || task == resumeAt_)
        resumeAt_ = task->next_;
    // Both neighbours exist here, since RemoveTask turns away sentinels and unlinked tasks.
    task->prev_->next_ = task->next_;
    task->next_->prev_ = task->prev_;
    task->next_ = nullptr;
    task->prev_ = nullptr;
}

int CTaskManager::RemoveTask(CTask* task) {
    if (!task->next_)
        return 2;
    if (!task->prev_)
        return 1;
    Unlink(task);
    if (task->deleteWhenRemoved_) {
        task->deleteWhenRemoved_ = 0;
        deletionQueue_.push_back(task);
        queuedDuringPhase_ = 1;
        return 3;
    }
    return 0;
}

void CTaskManager::SweepKilled() {
    for (CTask* node = head_.next_; node && node != &tail_;) {
        // Read first, because RemoveTask clears the node's links.
        CTask* following = node->next_;
        if (node->kill_) {
            node->kill_ = 0;
            node->suspended_ = 0;
            RemoveTask(node);
        }
        node = following;
    }
}

void CTaskManager::RunPhase(int phase) {
    queuedDuringPhase_ = 0;
    for (CTask* node = &head_; node;) {
        running_ = node;
        resumeAt_ = nullptr;
        node->Run(phase);
        // The next node is read only now, so that a task linked behind this one meanwhile
        // runs in this phase.
        node = (node->next_ || node == &tail_) ? node->next_ : resumeAt_;
    }
    running_ = nullptr;
    resumeAt_ = nullptr;
    SweepKilled();
}

void CTaskManager::EndFrame() {
    // RunPhase resets the flag, so a task queued in phase 0 is destroyed this frame if phase 1
    // queues none; one queued in phase 1 waits for a later call.
    if (!queuedDuringPhase_)
        DeleteQueued();
}

void CTaskManager::DeleteQueued() {
    // A destructor may queue further tasks; they wait for the next call.
    std::vector<CTask*> queued = std::exchange(deletionQueue_, {});
    for (CTask* task : queued)
        delete task;
}

void CTaskManager::RemoveAll() {
    for (CTask* node = &head_; node;) {
        CTask* following = node->next_;
        node->kill_ = 0;
        // The head has no prev and the tail no next, so both sentinels stay linked.
        if (node->next_ && node->prev_)
            RemoveTask(node);
        node = following;
    }
    DeleteQueued();
}
