/*
 * Passes window messages between threads: Post and PostQuit add under one mutex and signal a
 * condition variable, Take waits on it, and Peek looks without waiting. Waiting paints and moves
 * are merged at posting time, so a slow reader does not build up a backlog of them. Quit is kept
 * apart from the deque as an optional code, so it surfaces only when no message is left.
 */
#include "platform/message_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/messages.h"

namespace platform {

void MessageQueue::Post(const Message& message) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (message.msg == WM_PAINT) {
            auto waiting = std::find_if(messages_.begin(), messages_.end(),
                                        [](const Message& m) { return m.msg == WM_PAINT; });
            // Erasing the old paint and appending the new one moves it behind what waits: paint,
            // key plus a new paint becomes key, paint.
            if (waiting != messages_.end())
                messages_.erase(waiting);
        } else if (message.msg == WM_MOUSEMOVE) {
            // Only the newest message counts, paints aside: a move followed by a click or a
            // key must stay, or the click would be taken where the pointer went afterwards.
            auto newest = std::find_if(messages_.rbegin(), messages_.rend(),
                                       [](const Message& m) { return m.msg != WM_PAINT; });
            // base() of a reverse iterator points one element later, so the step with std::next
            // lands on the move itself: move, paint plus a new move becomes paint, move.
            if (newest != messages_.rend() && newest->msg == WM_MOUSEMOVE)
                messages_.erase(std::next(newest).base());
        }
        messages_.push_back(message);
    }
    arrived_.notify_all();
}

void MessageQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quitCode_ = exitCode;
    }
    arrived_.notify_all();
}

bool MessageQueue::Peek(Message* out) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!messages_.empty()) {
        *out = messages_.front();
        return true;
    }
    if (quitCode_) {
        *out = Message{WM_QUIT, static_cast<uintptr_t>(*quitCode_), 0};
        return true;
    }
    return false;
}

bool MessageQueue::Take(Message* out, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return !messages_.empty() || quitCode_.has_value(); };
    if (timeoutMs < 0) {
        arrived_.wait(lock, ready);
    } else if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    if (!messages_.empty()) {
        *out = messages_.front();
        messages_.pop_front();
        return true;
    }
    *out = Message{WM_QUIT, static_cast<uintptr_t>(*quitCode_), 0};
    // The wait ended with no message, so quitCode_ must hold a value here. Clearing it delivers
    // quit once, whereas Peek leaves it set.
    quitCode_.reset();
    return true;
}

void MessageQueue::RemoveWaiting(std::initializer_list<uint32_t> kinds) {
    std::lock_guard<std::mutex> guard(mutex_);
    messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                   [&](const Message& m) {
                                       return std::find(kinds.begin(), kinds.end(), m.msg) !=
                                              kinds.end();
                                   }),
                    messages_.end());
}

bool MessageQueue::Empty() {
    std::lock_guard<std::mutex> guard(mutex_);
    return messages_.empty() && !quitCode_;
}

}  // namespace platform
