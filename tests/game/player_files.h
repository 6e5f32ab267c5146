#pragma once
// Helpers for the tests of the files that hold the player's progress ("sys\kidoku.dat",
// "sys\option.dat"): a recorder for the game's error log, and a write run as on a full disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/file_source.h"

namespace game::testing {

// Collects every line of the game's error log as the game writes it: "message [detail]", or the
// bare message when it has no detail.
struct LoggedLines {
    std::vector<std::string> lines;
    game::ErrorLog Log() {
        return [this](std::string_view text, std::string_view detail) {
            lines.push_back(detail.empty() ? std::string(text)
                                           : std::string(text) + " [" + std::string(detail) + "]");
        };
    }
};

// Runs `write` in a child process that may write no file longer than 4 bytes, so its write fails
// half way, as on a full disk. True when the write answered 0 (failure) there.
inline bool ReportsFailureOnFullDisk(const std::function<int()>& write) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(write() == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the writing child did not end normally";
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

}  // namespace game::testing
