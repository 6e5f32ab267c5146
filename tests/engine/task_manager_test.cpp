/*
 * Checks a list of tasks that is kept in priority order and run phase by phase, above all what
 * happens when it changes while a phase runs. Each test task writes its name and phase to a shared
 * log, and its hooks let a test add, kill or remove tasks from inside a handler. There are three
 * ways out with different timing: RemoveTask unlinks at once, a kill mark is swept at the end of
 * the phase, and a task marked for deletion is queued and destroyed later. Two permanent tasks,
 * head and tail, close the list off at both ends.
 */
#include "engine/task_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs "name:phase" when phases 0 and 1 run and then does what the test says.
class ScriptedTask : public CTask {
public:
    // The counter may be null for tasks whose destruction is of no interest. Only phases 0 and 1
    // get a handler; the other phases stay unassigned, which the tests of phases 7 and 15 rely on.
    ScriptedTask(std::string name, Log* log, int* destroyed = nullptr)
        : log_(log), destroyed_(destroyed) {
        SetName(std::move(name));
        SetHandler(0, &ScriptedTask::Phase0);
        SetHandler(1, &ScriptedTask::Phase1);
    }
    ~ScriptedTask() override {
        if (destroyed_)
            ++*destroyed_;
    }
    std::function<void()> onPhase0, onPhase1;

private:
    void Phase0() {
        log_->push_back(GetName() + ":0");
        if (onPhase0)
            onPhase0();
    }
    void Phase1() {
        log_->push_back(GetName() + ":1");
        if (onPhase1)
            onPhase1();
    }
    Log* log_;
    int* destroyed_;
};

// Follows the forward links only and includes the head and tail tasks. A broken back link does not
// show here and needs a GetPrev check of its own.
std::vector<std::string> Order(CTaskManager& tasks) {
    std::vector<std::string> names;
    for (CTask* t = tasks.GetHead(); t; t = t->GetNext())
        names.push_back(t->GetName());
    return names;
}

class TaskManagerTest : public testing::Test {
protected:
    // EndFrame has to follow the last phase, because it decides about queued deletions by what
    // that phase did.
    void Frame() {
        tasks.RunPhase(0);
        tasks.RunPhase(1);
        tasks.EndFrame();
    }

    Log log;
    CTaskManager tasks;
    // These tasks belong to the fixture, so none of them may be marked for deletion on removal.
    // Tests of deletion allocate their own with new.
    ScriptedTask a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log}, e{"e", &log};
};

TEST_F(TaskManagerTest, RunsInAscendingPriorityAndEqualPrioritiesNewestFirst) {
    EXPECT_EQ(Order(tasks), (std::vector<std::string>{"HeadTask", "TailTask"}));
    tasks.RunPhase(0);
    EXPECT_TRUE(log.empty());

    tasks.AddTask(&a, 5);
    tasks.AddTask(&b, 3);
    tasks.AddTask(&c, 5);
    // Priorities compare as unsigned: 0x80000000 goes behind 5, while as a signed number it would
    // be negative and come first.
    tasks.AddTask(&d, 0x80000000);
    tasks.AddTask(&e, 3);
    EXPECT_EQ(Order(tasks),
              (std::vector<std::string>{"HeadTask", "e", "b", "c", "a", "d", "TailTask"}));
    Frame();
    // A phase goes through the whole list before the next one starts, so no task sees phase 1
    // until all have had phase 0.
    EXPECT_EQ(log, (Log{"e:0", "b:0", "c:0", "a:0", "d:0", "e:1", "b:1", "c:1", "a:1", "d:1"}));
}

TEST_F(TaskManagerTest, AddRefusesTheTailPriorityAndALinkedTask) {
    // 0xFFFFFFFF is kept for the tail, so that nothing can be placed level with it; the answer is
    // 1 and the task stays unlinked.
    EXPECT_EQ(tasks.AddTask(&a, 0xFFFFFFFF), 1);
    EXPECT_EQ(tasks.IsLinked(&a), 0);
    EXPECT_EQ(tasks.AddTask(&a, 7), 0);
    EXPECT_EQ(tasks.AddTask(&b, 9), 0);
    // A linked task answers 2 and is not moved: the priority stays 7 instead of becoming 20.
    EXPECT_EQ(tasks.AddTask(&a, 20), 2);
    EXPECT_EQ(a.GetPriority(), 7u);
    EXPECT_EQ(Order(tasks), (std::vector<std::string>{"HeadTask", "a", "b", "TailTask"}));
}

TEST_F(TaskManagerTest, SuspendedTasksAndUnassignedPhasesDoNothing) {
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    b.SetSuspended(1);
    tasks.RunPhase(0);
    tasks.RunPhase(7);
    tasks.RunPhase(15);
    EXPECT_EQ(log, (Log{"a:0"}));
}

TEST_F(TaskManagerTest, TaskAddedDuringAPhaseRunsThenOnlyWhenBehindTheRunningOne) {
    tasks.AddTask(&b, 10);
    // The walk only goes forward from the running task. From b at 10 it still reaches c at 20, but
    // it has already passed the place where a at 5 is linked.
    b.onPhase0 = [&] {
        tasks.AddTask(&a, 5);   // in front: waits for the next phase
        tasks.AddTask(&c, 20);  // behind: runs in this phase
    };
    tasks.RunPhase(0);
    EXPECT_EQ(log, (Log{"b:0", "c:0"}));
    log.clear();
    tasks.RunPhase(1);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1"}));
}

TEST_F(TaskManagerTest, KilledTaskStopsAtOnceAndLeavesAtTheEndOfThePhase) {
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    tasks.AddTask(&c, 3);
    // The kill mark is checked when a task's turn comes, so b never logs although it is still
    // linked. Since a is already running, its own mark only counts at the sweep.
    a.onPhase0 = [&] {
        b.SetKill(1);
        a.SetKill(1);
        EXPECT_EQ(tasks.IsLinked(&b), 1);
    };
    tasks.RunPhase(0);
    EXPECT_EQ(log, (Log{"a:0", "c:0"}));
    EXPECT_EQ(Order(tasks), (std::vector<std::string>{"HeadTask", "c", "TailTask"}));
    // The sweep clears the kill mark and the links, which leaves the task ready to be added again.
    EXPECT_EQ(b.GetKill(), 0);
    EXPECT_EQ(a.GetNext(), nullptr);

    // The sweep also lifts a swept task's suspension.
    c.SetSuspended(1);
    c.SetKill(1);
    tasks.RunPhase(1);
    EXPECT_EQ(c.GetSuspended(), 0);
    EXPECT_EQ(tasks.IsLinked(&c), 0);
}

// Ending and restarting a task within one phase does not restart it: it is still linked when
// added again, and the sweep takes it out. Screens rely on restarting only in a later phase.
TEST_F(TaskManagerTest, TaskKilledAndAddedAgainInOnePhaseIsGoneAfterIt) {
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    a.onPhase0 = [&] {
        b.SetKill(1);
        EXPECT_EQ(tasks.AddTask(&b, 2), 2);
    };
    tasks.RunPhase(0);
    EXPECT_EQ(tasks.IsLinked(&b), 0);
    a.onPhase0 = nullptr;
    EXPECT_EQ(tasks.AddTask(&b, 2), 0);
    tasks.RunPhase(1);
    EXPECT_EQ(log, (Log{"a:0", "a:1", "b:1"}));
}

TEST_F(TaskManagerTest, RemovingTwiceAnswersNotLinkedAndKeepsTheList) {
    EXPECT_EQ(tasks.RemoveTask(&a), 2);  // never linked
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    tasks.AddTask(&c, 3);
    EXPECT_EQ(tasks.RemoveTask(&b), 0);
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_EQ(b.GetPrev(), nullptr);
    // Its neighbours have moved on since; a second removal must not join them again.
    tasks.AddTask(&d, 2);
    EXPECT_EQ(tasks.RemoveTask(&b), 2);
    EXPECT_EQ(Order(tasks), (std::vector<std::string>{"HeadTask", "a", "d", "c", "TailTask"}));
    // Checks the back link as well, since Order would not notice if c still pointed at an old
    // neighbour.
    EXPECT_EQ(c.GetPrev(), &d);

    // The head is refused with 1, while the tail gives 2, the same answer as a task that is not
    // linked.
    EXPECT_EQ(tasks.RemoveTask(tasks.GetHead()), 1);
    EXPECT_EQ(tasks.RemoveTask(tasks.GetTail()), 2);
    EXPECT_EQ(tasks.AddTask(&b, 2), 0);
}

TEST_F(TaskManagerTest, TaskRemovedDuringItsOwnRunLetsTheRestOfThePhaseRun) {
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    tasks.AddTask(&c, 3);
    tasks.AddTask(&d, 4);
    // Removal clears b's links and takes out its successor c too. The walk can therefore rely
    // neither on b's next link read after the handler nor on one saved before it, and must still
    // arrive at d.
    b.onPhase0 = [&] {
        tasks.RemoveTask(&b);
        tasks.RemoveTask(&c);
    };
    tasks.RunPhase(0);
    EXPECT_EQ(log, (Log{"a:0", "b:0", "d:0"}));
}

TEST_F(TaskManagerTest, DeletionWaitsForTheEndOfAFrameWhosePhaseQueuedNone) {
    int destroyed = 0;
    auto* inPhase0 = new ScriptedTask("p0", &log, &destroyed);
    auto* inPhase1 = new ScriptedTask("p1", &log, &destroyed);
    for (auto* t : {inPhase0, inPhase1}) {
        t->SetDeleteWhenRemoved(1);
        tasks.AddTask(t, 100);
    }
    // The phase 0 sweep queues p0 and the phase 1 sweep queues p1. The first EndFrame finds that
    // the last phase queued something and keeps both; in the next frame no phase queues any, so
    // both go together.
    inPhase0->onPhase0 = [&] { inPhase0->SetKill(1); };
    inPhase1->onPhase1 = [&] { inPhase1->SetKill(1); };

    tasks.RunPhase(0);
    tasks.RunPhase(1);
    EXPECT_EQ(destroyed, 0);  // nothing is destroyed while phases run
    tasks.EndFrame();
    EXPECT_EQ(destroyed, 0);  // phase 1 queued a task: the queue waits
    Frame();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TaskManagerTest, RemovingATaskMarkedForDeletionQueuesItOnce) {
    int destroyed = 0;
    auto* t = new ScriptedTask("t", &log, &destroyed);
    t->SetDeleteWhenRemoved(1);
    tasks.AddTask(t, 5);
    // The answer 3 instead of 0 says that the task was queued for deletion. Its mark is cleared at
    // the same time, so a second removal cannot queue it again and have it deleted twice.
    EXPECT_EQ(tasks.RemoveTask(t), 3);
    EXPECT_EQ(t->GetDeleteWhenRemoved(), 0);
    EXPECT_EQ(tasks.RemoveTask(t), 2);
    tasks.DeleteQueued();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TaskManagerTest, RemoveAllUnlinksEverythingAndDeletesAtOnce) {
    int destroyed = 0;
    auto* owned = new ScriptedTask("o", &log, &destroyed);
    owned->SetDeleteWhenRemoved(1);
    tasks.AddTask(owned, 3);
    tasks.AddTask(&a, 1);
    tasks.AddTask(&b, 2);
    // A kill mark still waiting for its sweep must not survive RemoveAll, or the task would be
    // stopped as soon as it was added again.
    b.SetKill(1);
    tasks.RemoveAll();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Order(tasks), (std::vector<std::string>{"HeadTask", "TailTask"}));
    EXPECT_EQ(b.GetKill(), 0);
    EXPECT_EQ(tasks.AddTask(&a, 1), 0);
}

TEST(TaskManagerLifetime, DestroysQueuedTasksAndLeavesLinkedOnes) {
    int destroyed = 0;
    Log log;
    // Lives on the stack outside the manager's block and is still linked when the manager goes, so
    // the manager must not delete it. The count of 1 below is the queued task alone.
    ScriptedTask kept("k", &log, &destroyed);
    {
        CTaskManager tasks;
        auto* queued = new ScriptedTask("q", &log, &destroyed);
        queued->SetDeleteWhenRemoved(1);
        tasks.AddTask(queued, 1);
        tasks.AddTask(&kept, 2);
        tasks.RemoveTask(queued);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
