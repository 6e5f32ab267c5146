/*
 * Checks the message queue by posting messages, draining it and comparing what comes out and in
 * which order. A waiting move or paint can give way to a later one, a posted quit is held back
 * until the other messages are gone, and Peek looks at the next message while Take removes it.
 * Take's second argument is how long to wait: 0 returns at once on an empty queue, and -1 lets a
 * post from another thread end the wait.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/messages.h"

namespace platform {
namespace {

// Takes with no wait, so an empty queue ends the loop instead of blocking it. It stops right after
// a quit, which is then the last element of the result.
std::vector<Message> Drain(MessageQueue& queue) {
    std::vector<Message> out;
    Message m;
    while (queue.Take(&m, 0)) {
        out.push_back(m);
        if (m.msg == WM_QUIT)
            break;
    }
    return out;
}

// What stays of a burst of posts. A paint replaces a waiting paint. A move replaces the waiting
// move only while nothing but paints came after it: the move that led up to a click stays
// before the click, so the receivers know where the pointer was when the button went down.
TEST(MessageQueue, CoalescesMovesAndPaintsLikeTheSystemQueue) {
    // The three moves differ in position, so comparing lParam shows which of them survived.
    const Message move1{WM_MOUSEMOVE, 0, MakeLParam(1, 1)};
    const Message move2{WM_MOUSEMOVE, 0, MakeLParam(5, 6)};
    const Message move3{WM_MOUSEMOVE, 0, MakeLParam(9, 9)};
    const Message paint{WM_PAINT, 0, 0};
    const Message down{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1)};
    const Message key{WM_KEYDOWN, VK_RETURN, 1};
    struct Row {
        const char* what;
        std::vector<Message> posted, kept;
    };
    const Row rows[] = {
        {"moves in a row", {move1, move2, move3}, {move3}},
        {"a paint between moves", {move1, paint, move2}, {paint, move2}},
        {"a click between moves", {move1, down, move2, move3}, {move1, down, move3}},
        {"a key between moves", {move1, key, move2}, {move1, key, move2}},
        {"paints", {paint, key, paint}, {key, paint}},
    };
    // In the click row, move1 stays because the click follows it, and move3 replaces move2 because
    // nothing came between them: four posts leave three messages.
    for (const Row& row : rows) {
        MessageQueue queue;
        for (const Message& m : row.posted)
            queue.Post(m);
        std::vector<Message> got = Drain(queue);
        ASSERT_EQ(got.size(), row.kept.size()) << row.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].msg, row.kept[i].msg) << row.what << " " << i;
            EXPECT_EQ(got[i].lParam, row.kept[i].lParam) << row.what << " " << i;
        }
    }
}

TEST(MessageQueue, PeekLeavesTheMessageWaiting) {
    MessageQueue queue;
    Message m;
    EXPECT_FALSE(queue.Peek(&m));
    queue.Post({WM_KEYDOWN, VK_SPACE, 1});
    queue.Post({WM_KEYUP, VK_SPACE, 1});
    ASSERT_TRUE(queue.Peek(&m));
    EXPECT_EQ(m.msg, WM_KEYDOWN);
    ASSERT_TRUE(queue.Peek(&m));
    EXPECT_EQ(m.msg, WM_KEYDOWN);
    ASSERT_TRUE(queue.Take(&m, 0));
    EXPECT_EQ(m.msg, WM_KEYDOWN);
    ASSERT_TRUE(queue.Take(&m, 0));
    EXPECT_EQ(m.msg, WM_KEYUP);
    EXPECT_TRUE(queue.Empty());
}

TEST(MessageQueue, QuitComesAfterEveryWaitingMessageAndOnlyOnce) {
    MessageQueue queue;
    queue.Post({WM_KEYDOWN, 'A', 1});
    queue.PostQuit(3);
    queue.Post({WM_KEYUP, 'A', 1});

    Message m;
    ASSERT_TRUE(queue.Peek(&m));
    EXPECT_EQ(m.msg, WM_KEYDOWN);
    std::vector<Message> got = Drain(queue);
    // The Peek above took nothing, so the key press is still the first of the three, and the quit
    // posted second comes out last.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].msg, WM_KEYUP);
    EXPECT_EQ(got[2].msg, WM_QUIT);
    EXPECT_EQ(got[2].wParam, 3u);
    // Taking the quit uses it up; the queue does not keep reporting it.
    EXPECT_FALSE(queue.Take(&m, 0));
    EXPECT_TRUE(queue.Empty());
}

TEST(MessageQueue, PeekSeesQuitWithoutConsumingIt) {
    MessageQueue queue;
    queue.PostQuit(0);
    Message m;
    ASSERT_TRUE(queue.Peek(&m));
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_FALSE(queue.Empty());
    ASSERT_TRUE(queue.Take(&m, 0));
    EXPECT_EQ(m.msg, WM_QUIT);
}

TEST(MessageQueue, RemoveWaitingDropsOnlyTheNamedKindsAndKeepsQuit) {
    MessageQueue queue;
    queue.Post({WM_LBUTTONDOWN, MK_LBUTTON, 0});
    queue.Post({WM_KEYDOWN, VK_ESCAPE, 1});
    queue.Post({WM_LBUTTONUP, 0, 0});
    queue.Post({WM_RBUTTONDOWN, MK_RBUTTON, 0});
    queue.PostQuit(0);
    queue.RemoveWaiting({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});

    std::vector<Message> got = Drain(queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_KEYDOWN);
    EXPECT_EQ(got[1].msg, WM_QUIT);
}

TEST(MessageQueue, TakeWaitsForAMessageFromAnotherThread) {
    MessageQueue queue;
    Message m;
    EXPECT_FALSE(queue.Take(&m, 1));  // times out on an empty queue
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post({WM_USER, 7, 0});
    });
    ASSERT_TRUE(queue.Take(&m, -1));
    EXPECT_EQ(m.msg, WM_USER);
    EXPECT_EQ(m.wParam, 7u);
    // The thread uses the local queue by reference, so it has to end before the queue does.
    poster.join();
}

}  // namespace
}  // namespace platform
