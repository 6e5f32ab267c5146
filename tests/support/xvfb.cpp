#include "tests/support/xvfb.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string_view>

extern char** environ;

namespace test_support {

std::string FindInPath(const std::string& program) {
    const char* path = ::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

namespace {

bool IsLsanOptions(std::string_view entry) {
    return entry.substr(0, 13) == "LSAN_OPTIONS=";
}

// The program's exit code, or -1 when it could not be started or did not exit normally.
int Spawn(std::vector<std::string> args, std::vector<std::string> env) {
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

XvfbRun RunSelfUnderXvfb(const std::string& filter, const std::vector<std::string>& environment) {
    XvfbRun run;
    const std::string xvfbRun = FindInPath("xvfb-run");
    if (xvfbRun.empty())
        return run;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("velmora-xvfb-" + std::to_string(::getpid()));

    bool ownLsan = false;
    std::vector<std::string> env = environment;
    for (const std::string& e : environment)
        ownLsan = ownLsan || IsLsanOptions(e);
    for (char** e = environ; *e != nullptr; ++e) {
        if (!(ownLsan && IsLsanOptions(*e)))
            env.emplace_back(*e);
    }

    std::mt19937 pick(static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 3 && !run.started; ++attempt) {
        std::filesystem::remove(marker);
        const std::string display = std::to_string(500 + pick() % 400);
        // -noreset: the server would otherwise reset when its last client leaves, and a test
        // connecting during the reset finds no display. The shell leaves a marker once the
        // server is up, which tells a failed start from a failed test.
        run.exitCode = Spawn(
            {xvfbRun, "-n", display, "-s", "-screen 0 1280x1024x24 -noreset", "/bin/sh", "-c",
             "touch \"$0\" && exec \"$@\"", marker.string(), self, "--gtest_filter=" + filter},
            env);
        run.started = std::filesystem::exists(marker);
    }
    std::filesystem::remove(marker);
    return run;
}

}  // namespace test_support
