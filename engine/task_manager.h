#pragma once
// The ordered task list: head sentinel, tasks in ascending priority, tail sentinel. Each frame
// runs phase 0 of every task, then phase 1, then ends the frame:
//  - among equal priorities the task added last runs first;
//  - a task killed during a phase does not run again and is unlinked by the sweep at the end
//    of that phase (also when it was added again meanwhile: it was still linked then);
//  - a task added in front of the running one waits for the next phase, one added behind it
//    runs in the same phase;
//  - tasks are destroyed (when they asked for it) only between frames, and only when the phase
//    just finished queued none.

#include <cstdint>
#include <vector>

#include "engine/task.h"

class CTaskManager {
public:
    static constexpr uint32_t kHeadPriority = 0;
    static constexpr uint32_t kTailPriority = 0xFFFFFFFF;

    CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;
    // Destroys the queued tasks; tasks still linked are left alone.
    virtual ~CTaskManager();

    // Links `task` at `priority` (1 to 0xFFFFFFFE) in front of every task of equal or higher
    // priority and answers 0; answers 1 for the tail's priority and 2 for a task already
    // linked, changing nothing.
    int AddTask(CTask* task, uint32_t priority);
    // 1 when `task` can be reached from the head.
    int IsLinked(const CTask* task) const;
    // Unlinks `task`, clearing its links so that it reads as unlinked. Answers 0; 3 when it was
    // queued for destruction; 2 when it has no next and 1 when it has no prev (not linked, or a
    // sentinel), changing nothing.
    int RemoveTask(CTask* task);
    // Unlinks every killed task, clearing its kill and suspended flags.
    void SweepKilled();
    // Runs `phase` of every task from head to tail, then sweeps.
    void RunPhase(int phase);
    void EndFrame();
    void DeleteQueued();
    // Unlinks every task and destroys the queued ones at once.
    void RemoveAll();

    CTask* GetHead() { return &head_; }
    CTask* GetTail() { return &tail_; }

private:
    void Unlink(CTask* task);

    CTask head_;
    CTask tail_;
    std::vector<CTask*> deletionQueue_;
    int queuedDuringPhase_ = 0;
    // While a phase runs: the task whose handler runs, and where the walk goes on should that
    // task be unlinked meanwhile.
    CTask* running_ = nullptr;
    CTask* resumeAt_ = nullptr;
};
