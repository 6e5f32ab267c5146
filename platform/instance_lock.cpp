#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

std::string LockFileName(const std::string& name) {
    return SanitisedName(name) + ".lock";
}

// The lock folder, opened, when it is a real folder of this user's that nobody else may enter
// (mode 0700, not a symbolic link); -1 otherwise. In a shared /tmp another user could have made
// the folder first, or put a link there, and so hold our locks or make us write elsewhere; the
// locks are then refused rather than taken in a place we do not control. `report` says why on
// stderr; a folder that does not exist yet is no fault.
int OpenLockFolder(bool report) {
    const std::string folder = LockFolder();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        const bool isLink = ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        if (report) {
            std::fprintf(stderr, "platform: cannot open the lock folder %s: %s\n", folder.c_str(),
                         isLink ? "it is a symbolic link" : std::strerror(error));
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700) {
        if (report) {
            std::fprintf(stderr,
                         "platform: the lock folder %s is not private to this user (it must be "
                         "owned by the user, with mode 0700); no instance lock is taken\n",
                         folder.c_str());
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string InstanceLock::PathFor(const std::string& name) {
    if (name.empty())
        return {};
    return LockFolder() + "/" + LockFileName(name);
}

bool InstanceLock::IsHeld(const std::string& name) {
    if (name.empty())
        return false;
    const int folder = OpenLockFolder(false);
    if (folder < 0)
        return false;  // never created, so never held; a foreign folder is refused at TryAcquire
    const int fd = ::openat(folder, LockFileName(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return false;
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
    if (name.empty())
        return nullptr;
    // Private to the user: another user's program must not be able to hold our lock.
    if (::mkdir(LockFolder().c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "platform: cannot make the lock folder %s: %s\n", LockFolder().c_str(),
                     std::strerror(errno));
        return nullptr;
    }
    const int folder = OpenLockFolder(true);
    if (folder < 0)
        return nullptr;
    // Close-on-exec, so that a program we start (the browser behind a web link) does not
    // inherit the lock and keep it after we end.
    const int fd = ::openat(folder, LockFileName(name).c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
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
