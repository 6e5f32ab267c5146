#pragma once
// A per-frame object of the scheduler: up to sixteen phase handlers, each a method of the task
// itself, run in priority order by CTaskManager. The list only links tasks; their owners keep
// them.

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

class CTaskManager;

class CTask {
public:
    using Handler = void (CTask::*)();
    static constexpr int kPhaseCount = 16;

    CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
    virtual ~CTask() = default;

    // Calls the handler of `phase` unless the task is killed or suspended.
    virtual void Run(int phase);

    // Makes `handler`, a method of this task's own class, the handler of `phase` (0 to 15).
    template <typename Task>
    void SetHandler(int phase, void (Task::*handler)()) {
        static_assert(std::is_base_of_v<CTask, Task>, "a handler is a method of the task");
        if (phase < 0 || phase >= kPhaseCount)
            return;
        handlers_[phase] = static_cast<Handler>(handler);
    }
    // The handler every slot starts with.
    void EmptyMethod() {}

    // Links `task` directly behind this one.
    void LinkBehind(CTask* task);

    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetName() const { return name_; }

    // Ending a task only sets this flag: the task stops running at once and leaves the list at
    // the end of the current phase.
    void SetKill(int flag) { kill_ = flag; }
    int GetKill() const { return kill_; }
    void SetSuspended(int flag) { suspended_ = flag; }
    int GetSuspended() const { return suspended_; }
    // When set, the manager destroys the task once it has unlinked it.
    void SetDeleteWhenRemoved(int flag) { deleteWhenRemoved_ = flag; }
    int GetDeleteWhenRemoved() const { return deleteWhenRemoved_; }

    uint32_t GetPriority() const { return priority_; }
    CTask* GetNext() const { return next_; }
    CTask* GetPrev() const { return prev_; }

private:
    friend class CTaskManager;

    int suspended_ = 0;
    int kill_ = 0;
    int deleteWhenRemoved_ = 0;
    std::string name_ = "DefaultName";
    std::array<Handler, kPhaseCount> handlers_;
    uint32_t priority_ = 0;
    CTask* next_ = nullptr;
    CTask* prev_ = nullptr;
};
