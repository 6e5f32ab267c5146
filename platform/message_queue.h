#pragma once
// The window's message queue, shared by both backends. Like the system the game was written
// for, it keeps one paint, merges a mouse move into the waiting move while nothing but paints
// came after that one, and reports WM_QUIT once the queue is otherwise drained.

#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>

#include "platform/window.h"

namespace platform {

class MessageQueue {
public:
    void Post(const Message& message);
    void PostQuit(int exitCode);
    bool Peek(Message* out);
    // Takes the oldest message, waiting up to `timeoutMs` for one (forever when negative).
    // Answers false when none came.
    bool Take(Message* out, int timeoutMs);
    void RemoveWaiting(std::initializer_list<uint32_t> kinds);
    bool Empty();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
    std::optional<int> quitCode_;
};

}  // namespace platform
