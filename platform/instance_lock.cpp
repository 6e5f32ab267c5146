#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

constexpr size_t kMaxNameLength = 200;  // leaves room for ".lock" within the host's limit

std::string LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return std::string(runtime) + "/velmora";
    }
    return "/tmp/velmora-" + std::to_string(::getuid());
}

std::string SanitisedName(const std::string& name) {
    std::string out = name.substr(0, kMaxNameLength);
    for (char& c : out) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
        if (!keep)
            c = '_';
    }
    return out;
}

}  // namespace

std::string InstanceLock::PathFor(const std::string& name) {
    if (name.empty())
        return {};
    return LockFolder() + "/" + SanitisedName(name) + ".lock";
}

bool InstanceLock::IsHeld(const std::string& name) {
    const std::string path = PathFor(name);
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;  // never created, so never held
    bool held = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else {
        held = (errno == EWOULDBLOCK);
    }
    ::close(fd);
    return held;
}

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::string& name) {
    const std::string path = PathFor(name);
    if (path.empty())
        return nullptr;
    // Private to the user: another user's program must not be able to hold our lock.
    if (::mkdir(LockFolder().c_str(), 0700) != 0 && errno != EEXIST)
        return nullptr;
    // Close-on-exec, so that a program we start (the browser behind a web link) does not
    // inherit the lock and keep it after we end.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(fd_);
}

}  // namespace platform
