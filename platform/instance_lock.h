#pragma once
// Single-instance locks: the game, the patcher and the launcher each hold one while they run,
// and refuse to start while another holds theirs or a conflicting one.
//
// A lock is a file in $XDG_RUNTIME_DIR/velmora (else /tmp/velmora-<uid>) named after the lock
// (characters other than A-Z, a-z, 0-9, '_' and '-' become '_'), held with flock(). The kernel
// drops the lock when its holder ends in any way, a crash included, so no stale lock outlives
// a program. The files themselves stay: removing one while another process opens it would let
// two holders lock two different files. The folder is used only when it is the user's own, with
// mode 0700 and not a symbolic link; otherwise no lock is taken and stderr says why.
//
// flock() locks belong to an open file, not to a process: a second TryAcquire or an IsHeld in
// the process that holds the lock sees it held, exactly as another process would.

#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    // True when someone holds the lock. The probe takes the lock for an instant and lets it go
    // at once, so a TryAcquire racing with it in another process may fail; callers treat that
    // as "already running", which is the answer such a race deserves anyway.
    static bool IsHeld(const std::string& name);

    // Creates and takes the lock in one step; null when it is held already, the lock file
    // cannot be made or the folder is not private to the user.
    static std::unique_ptr<InstanceLock> TryAcquire(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Where the lock file of `name` lives; empty for an empty name.
    static std::string PathFor(const std::string& name);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
