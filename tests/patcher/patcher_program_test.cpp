// The built program, run as the player runs it. Without a display its boxes cannot be shown:
// their texts go to stderr and a question takes the cautious answer (Cancel).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/build_folder.h"
#include "velmora_patcher/patcher_texts.h"

namespace {

namespace fs = std::filesystem;
using platform::InstanceLock;
using platform::testing::TempFolder;
using platform::testing::WriteText;

// The status stays -1 when the pipe cannot be made or a signal ends the program, so it matches
// none of the statuses the tests expect.
struct Outcome {
    int exitStatus = -1;
    std::string stderrText;
};

class PatcherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is kept for TearDown. The variable then points into temp_, so a game or
        // patcher really running on this machine does not disturb the locks used here.
        if (const char* old = ::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", temp_.path().c_str(), 1);
        WriteText(registry_, "[Software\\VARKO\\VELMORA]\nINSTALL_PATH=" +
                                 (temp_.path() / "game").string() + "/\n");
    }
    void TearDown() override {
        // An empty oldRuntime_ stands for "was not set", so a variable that was set but empty
        // comes back unset.
        if (oldRuntime_.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        }
    }

    Outcome RunProgram() {
        const fs::path program = test_support::BinaryDir() / "bin" / "velmora-patcher";
        int out[2];
        if (::pipe(out) != 0)
            return {};
        pid_t child = ::fork();
        // The environment is changed in the child alone. Status 127 marks a program that could not
        // be started, apart from the 1 and 2 the tests wait for.
        if (child == 0) {
            ::dup2(out[1], 2);
            ::close(out[0]);
            ::close(out[1]);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("VELMORA_REGISTRY", registry_.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        Outcome outcome;
        char buffer[4096];
        // Reading up to the end before waitpid keeps a talkative child from blocking on a full
        // pipe. The end is reached only because the parent has closed its own write end.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            outcome.stderrText.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    TempFolder temp_;
    // Initialised from temp_, so it must stay declared after it.
    fs::path registry_ = temp_.path() / "registry.ini";
    std::string oldRuntime_;
};

TEST_F(PatcherProgramTest, ACancelledConfirmationEndsWithStatusTwo) {
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_NE(outcome.stderrText.find(platform::Cp932ToUtf8(patcher_texts::kConfirmQuestion)),
              std::string::npos)
        << outcome.stderrText;
    EXPECT_FALSE(InstanceLock::IsHeld("velmora_fix"));
}

TEST_F(PatcherProgramTest, TheGameRunningEndsWithStatusOneAfterItsBox) {
    // Held by the test process itself; the child inherits XDG_RUNTIME_DIR and so meets the same
    // lock.
    auto game = InstanceLock::TryAcquire("velmora_app");
    ASSERT_NE(game, nullptr);
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.stderrText.find(platform::Cp932ToUtf8(patcher_texts::kGameRunning)),
              std::string::npos)
        << outcome.stderrText;
}

TEST_F(PatcherProgramTest, ASecondPatcherEndsWithStatusTwoAndNoWord) {
    auto first = InstanceLock::TryAcquire("velmora_fix");
    ASSERT_NE(first, nullptr);
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitStatus, 2);
    // Nothing on stderr means that not even the confirmation was asked.
    EXPECT_EQ(outcome.stderrText, "");
}

}  // namespace
