/*
 * Tests that a named lock has one holder at a time across processes, using forked children as the
 * other process. The locks are files in a folder below XDG_RUNTIME_DIR, which the fixture points
 * at a temporary folder and puts back afterwards. Further tests check that a killed holder frees
 * its lock, that a folder open to others is refused and how lock names become file names.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/platform/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Every test keeps its locks in its own folder, so that parallel test runs (and a game running
// on the same machine) never meet.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = ::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", temp_.path().c_str(), 1);
    }
    void TearDown() override {
        if (oldRuntime_.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        }
    }

    // Runs `check` in a child process and answers its result; the child shares nothing with
    // this process but the lock files.
    static bool InChild(const std::function<bool()>& check) {
        // The child inherits the changed environment and so looks in the same lock folder. Its
        // test failures would not reach the parent, which is why checks answer with a bool instead
        // of using EXPECT.
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(check() ? 0 : 1);
        int status = 0;
        // A failed fork or wait counts as a failed check, as does a child that crashes. Write each
        // check so that true is the wanted answer.
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempFolder temp_;
    std::string oldRuntime_;
};

TEST_F(InstanceLockTest, AnotherProcessCannotTakeAHeldLockUntilItIsReleased) {
    EXPECT_FALSE(InstanceLock::IsHeld("velmora_app"));
    auto lock = InstanceLock::TryAcquire("velmora_app");
    ASSERT_NE(lock, nullptr);

    EXPECT_TRUE(InChild([] { return InstanceLock::IsHeld("velmora_app"); }));
    EXPECT_TRUE(InChild([] { return InstanceLock::TryAcquire("velmora_app") == nullptr; }));
    // Each name is a lock of its own: holding one leaves the others free.
    EXPECT_TRUE(InChild([] { return !InstanceLock::IsHeld("velmora_menu"); }));

    lock.reset();
    EXPECT_TRUE(InChild([] { return !InstanceLock::IsHeld("velmora_app"); }));
    EXPECT_TRUE(InChild([] { return InstanceLock::TryAcquire("velmora_app") != nullptr; }));
}

// The child tells through the pipe whether it has the lock, then sleeps until it is killed, so no
// destructor of its own can release it.
TEST_F(InstanceLockTest, TheHolderDyingReleasesTheLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = InstanceLock::TryAcquire("velmora_fix");
        char c = lock ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        for (;;)
            ::pause();  // killed below, never releasing the lock itself
    }
    char c = 0;
    // Blocks until the child has tried to take the lock. Without this the parent could look too
    // early and find it free.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');

    EXPECT_TRUE(InstanceLock::IsHeld("velmora_fix"));
    EXPECT_EQ(InstanceLock::TryAcquire("velmora_fix"), nullptr);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The child has been waited for by now, so it is surely gone and the system has closed its
    // files.
    EXPECT_FALSE(InstanceLock::IsHeld("velmora_fix"));
    EXPECT_NE(InstanceLock::TryAcquire("velmora_fix"), nullptr);
}

// Locks owned by the process, as traditional fcntl ones are, never conflict within it; the lock
// has to be seen as held here as well.
TEST_F(InstanceLockTest, TheHoldingProcessSeesItsOwnLockAsHeld) {
    auto lock = InstanceLock::TryAcquire("velmora_app");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(InstanceLock::IsHeld("velmora_app"));
    EXPECT_EQ(InstanceLock::TryAcquire("velmora_app"), nullptr);
}

// Another user in a shared /tmp could make the folder first, open it to all, or leave a link
// to a folder of theirs: the lock is then refused, not taken there.
TEST_F(InstanceLockTest, ALockFolderThatIsNotPrivateToTheUserIsRefused) {
    namespace fs = std::filesystem;
    const fs::path folder = temp_.path() / "velmora";
    const fs::path elsewhere = temp_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);

    // Two folders with too wide a mode, set by chmod because the umask could narrow what mkdir is
    // given, and a link. The link's target has mode 0700, so only its being a link can get it
    // refused.
    const std::function<void()> setups[] = {
        [&] { ::mkdir(folder.c_str(), 0700), ::chmod(folder.c_str(), 0755); },
        [&] { ::mkdir(folder.c_str(), 0700), ::chmod(folder.c_str(), 0770); },
        [&] { fs::create_directory_symlink(elsewhere, folder); },
    };
    for (size_t i = 0; i < std::size(setups); ++i) {
        SCOPED_TRACE(i);
        // Takes away the link itself, not its target. A real folder must be empty to be removed,
        // which holds as long as the refused attempts left no lock file in it.
        fs::remove(folder);
        setups[i]();
        EXPECT_EQ(InstanceLock::TryAcquire("velmora_app"), nullptr);
        EXPECT_FALSE(InstanceLock::IsHeld("velmora_app"));
        EXPECT_FALSE(fs::exists(elsewhere / "velmora_app.lock"));
    }

    fs::remove(folder);
    ::mkdir(folder.c_str(), 0700);
    // The same folder with mode 0700 is accepted, so the refusals above came from its mode or the
    // link.
    EXPECT_NE(InstanceLock::TryAcquire("velmora_app"), nullptr);
}

TEST_F(InstanceLockTest, NamesBecomeSafeFileNamesInTheRuntimeFolder) {
    const std::string folder = temp_.path().string() + "/velmora/";
    EXPECT_EQ(InstanceLock::PathFor("velmora_app"), folder + "velmora_app.lock");
    // Letters, digits, '-' and '_' stay, and every other character here becomes '_': "../" turns
    // into "___", so the name cannot lead out of the folder.
    EXPECT_EQ(InstanceLock::PathFor("../x y\\Z-9"), folder + "___x_y_Z-9.lock");
    // An empty name has no path, and so no lock can be taken for it.
    EXPECT_EQ(InstanceLock::PathFor(""), "");
    EXPECT_EQ(InstanceLock::TryAcquire(""), nullptr);

    ::unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the path falls back to /tmp, with the user id in the folder name to
    // keep users apart.
    EXPECT_EQ(InstanceLock::PathFor("velmora_app"),
              "/tmp/velmora-" + std::to_string(::getuid()) + "/velmora_app.lock");
}

}  // namespace
}  // namespace platform
