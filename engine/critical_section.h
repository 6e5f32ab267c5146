#pragma once
// The engine's one lock type; re-entrant for the thread that holds it.

#include <mutex>
#include <string>

class CCriticalSection {
public:
    virtual ~CCriticalSection() = default;
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a CCriticalSection for a scope.
class CLockGuard {
public:
    explicit CLockGuard(CCriticalSection& lock) : lock_(lock) { lock_.Lock(); }
    ~CLockGuard() { lock_.Unlock(); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CCriticalSection& lock_;
};
