/*
 * Checks how CReceiverList offers a message to its receivers in order, and what happens when the
 * list changes during that walk. SetDetached only marks a receiver: it is skipped from then on,
 * but its entry stays until a purge, run by the outermost Dispatch or by an explicit Purge.
 * Destroying a receiver takes it off the list as well, even in the middle of a walk. The probes
 * write to one shared log, so the expected strings give the exact order of nested dispatches.
 */
#include "engine/receiver_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs "name:msg" for every message it is offered and answers what `onMessage` says (0 when
// unset).
class Probe : public CWndReceiver {
public:
    Probe(std::string name, Log* log) : log_(log) { SetReceiverName(std::move(name)); }
    // Logs before calling onMessage, so a probe's own entry stands ahead of those from a dispatch
    // nested in its handler.
    int WndProc(WindowHandle, uint32_t msg, uintptr_t, intptr_t) override {
        log_->push_back(GetReceiverName() + ":" + std::to_string(msg));
        return onMessage ? onMessage(msg) : 0;
    }
    std::function<int(uint32_t)> onMessage;

private:
    Log* log_;
};

std::vector<std::string> Names(CReceiverList& list) {
    std::vector<std::string> names;
    for (CWndReceiver* r : list.GetReceivers())
        names.push_back(r->GetReceiverName());
    return names;
}

class ReceiverListTest : public testing::Test {
protected:
    // Declared before the probes, which keep a pointer to it, so it is destroyed after them.
    Log log;
    CReceiverList list;
    Probe a{"A", &log}, b{"B", &log}, c{"C", &log};

    void AddAll() {
        list.Add(&a, 1);
        list.Add(&b, 1);
        list.Add(&c, 0);
    }
};

TEST_F(ReceiverListTest, OffersMessageInOrderUntilTheFirstNonZeroAnswer) {
    AddAll();
    b.onMessage = [](uint32_t) { return 7; };
    // 0x400 appears in the log as decimal 1024. B's 7 ends the walk and becomes the result, so C
    // is not asked.
    EXPECT_EQ(list.Dispatch(nullptr, 0x400, 0, 0), 7);
    EXPECT_EQ(log, (Log{"A:1024", "B:1024"}));

    log.clear();
    b.onMessage = nullptr;
    EXPECT_EQ(list.Dispatch(nullptr, 0x400, 0, 0), 0);
    EXPECT_EQ(log, (Log{"A:1024", "B:1024", "C:1024"}));
    EXPECT_EQ(c.GetKind(), 0);
    EXPECT_EQ(a.GetKind(), 1);
}

TEST_F(ReceiverListTest, HoldsAtMost256Receivers) {
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < CReceiverList::kMaxReceivers; ++i) {
        probes.push_back(std::make_unique<Probe>("P", &log));
        ASSERT_EQ(list.Add(probes.back().get(), 0), 1);
    }
    EXPECT_EQ(list.Add(&a, 1), 0);
    EXPECT_EQ(list.GetCount(), 256);
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log.size(), 256u);

    // A place freed by a detach can be taken again once the purge has run.
    probes[0]->SetDetached(1);
    // The mark alone frees no place: the list still holds 256 entries, so Add answers 0 until
    // Purge has removed one.
    EXPECT_EQ(list.Add(&a, 1), 0);
    list.Purge();
    EXPECT_EQ(list.Add(&a, 1), 1);
    EXPECT_EQ(list.GetCount(), 256);
}

TEST_F(ReceiverListTest, DetachedReceiverIsSkippedThenLeavesAndComesBackAtTheEnd) {
    AddAll();
    b.SetDetached(1);
    // No explicit Purge is needed here, because the dispatch purges when it ends. That also resets
    // B's mark, so B can be added afresh below.
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log, (Log{"A:1", "C:1"}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(b.IsDetachRequested(), 0);

    EXPECT_EQ(list.Add(&b, 0), 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(b.GetKind(), 0);
}

TEST_F(ReceiverListTest, AddingAListedReceiverOnlyCancelsItsDetach) {
    AddAll();
    b.SetDetached(1);
    // B is still listed, so Add answers 1 and clears the mark, but B keeps its place and its kind
    // 1; the 0 passed here is not taken over.
    EXPECT_EQ(list.Add(&b, 0), 1);
    EXPECT_EQ(b.IsDetachRequested(), 0);
    EXPECT_EQ(b.GetKind(), 1);
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log, (Log{"A:1", "B:1", "C:1"}));
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ReceiverListTest, ReceiverAddedDuringDispatchIsOfferedTheSameMessage) {
    list.Add(&a, 1);
    // The comma operator drops Add's result and answers 0; a non-zero answer would stop the walk
    // before it reached B.
    a.onMessage = [&](uint32_t) { return list.Add(&b, 0), 0; };
    list.Dispatch(nullptr, 5, 0, 0);
    EXPECT_EQ(log, (Log{"A:5", "B:5"}));
}

// A detach during a nested dispatch must not free the entry the outer walk stands on: the
// purge waits for the outermost dispatch.
TEST_F(ReceiverListTest, NestedDispatchThatDetachesLeavesTheOuterWalkIntact) {
    AddAll();
    // A logs message 1, marks itself and sends 2. That inner walk skips A, and B marks C, so C is
    // skipped as well. The outer walk then goes on to B with 1 and passes over C, and the purge
    // leaves only B.
    a.onMessage = [&](uint32_t msg) {
        if (msg == 1) {
            a.SetDetached(1);
            list.Dispatch(nullptr, 2, 0, 0);
        }
        return 0;
    };
    b.onMessage = [&](uint32_t msg) {
        if (msg == 2)
            c.SetDetached(1);
        return 0;
    };
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log, (Log{"A:1", "B:2", "B:1"}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B"}));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(ReceiverListTest, ReceiverDestroyedDuringDispatchLeavesTheList) {
    // Allocated with plain new because the handler below deletes both while the list is being
    // walked.
    auto* doomed = new Probe("D", &log);
    auto* selfDestroying = new Probe("S", &log);
    list.Add(&a, 1);
    list.Add(selfDestroying, 1);
    list.Add(doomed, 1);
    list.Add(&b, 1);
    selfDestroying->onMessage = [&](uint32_t msg) {
        if (msg != 1)
            return 0;
        // A nested message while both destructions are pending walks past them too.
        delete doomed;
        // The nested walk passes over the deleted D and reaches A, S and B with 9. S is still
        // alive at this point and answers 0, because its handler acts only on 1.
        list.Dispatch(nullptr, 9, 0, 0);
        // The outer walk stands on this receiver's entry and must still find its way to B, which
        // gives the final "B:1".
        delete selfDestroying;
        return 0;
    };
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log, (Log{"A:1", "S:1", "A:9", "S:9", "B:9", "B:1"}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ReceiverLifetime, ReceiverAndListMayEndInEitherOrder) {
    Log log;
    auto early = std::make_unique<Probe>("E", &log);
    auto late = std::make_unique<Probe>("L", &log);
    {
        CReceiverList list;
        list.Add(early.get(), 1);
        list.Add(late.get(), 1);
        early.reset();
        // The count falls as soon as the receiver is destroyed, with no dispatch or purge in
        // between.
        EXPECT_EQ(list.GetCount(), 1);
        list.Dispatch(nullptr, 3, 0, 0);
        EXPECT_EQ(log, (Log{"L:3"}));
    }
    late.reset();  // must not reach the list that is gone
}

TEST(ReceiverLifetime, CopyIsNotListed) {
    Log log;
    CReceiverList list;
    Probe original("O", &log);
    list.Add(&original, 1);
    {
        // The copy takes the name but not the place in the list, so its end must not remove the
        // original's entry.
        Probe copy(original);
        EXPECT_EQ(copy.GetReceiverName(), "O");
    }
    EXPECT_EQ(list.GetCount(), 1);
    list.Dispatch(nullptr, 3, 0, 0);
    EXPECT_EQ(log, (Log{"O:3"}));
}

}  // namespace
