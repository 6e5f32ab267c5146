/*
 * Runs one phase through the handler table and splices tasks into the doubly linked list.
 */
#include "engine/task.h"

CTask::CTask() {
    handlers_.fill(&CTask::EmptyMethod);
}

void CTask::Run(int phase) {
    if (kill_ || suspended_)
        return;
    if (phase < 0 || phase >= kPhaseCount)
        return;
    (this->*handlers_[phase])();
}

void CTask::LinkBehind(CTask* task) {
    // Both outer links come from the old next_, so next_ is overwritten only afterwards.
    task->next_ = next_;
    if (next_ && next_->prev_)
        next_->prev_ = task;
    next_ = task;
    task->prev_ = this;
}
