/*
 * Runs the patcher in-process against a throwaway patch folder, game folder and settings store,
 * and checks the exit status, the boxes shown and what is left on disk. The fixture builds a state
 * in which patching succeeds; each test then spoils one thing, such as a lock, a file, the store
 * or the disk space, before calling Run or ReadInstallFolder. Boxes are recorded by dialogs_
 * instead of being displayed, so their order and texts can be compared. Cases that need a resource
 * limit or a sudden death run in a forked child, whose result comes back only through its wait
 * status.
 */
#include "patcher/patcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_dialogs.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/settings_store.h"
#include "tests/platform/temp_folder.h"
#include "velmora_patcher/patcher_texts.h"

namespace patcher {
namespace {

namespace fs = std::filesystem;
using platform::InstanceLock;
using platform::headless::HeadlessDialogs;
using platform::testing::ReadText;
using platform::testing::TempFolder;
using platform::testing::WriteText;

constexpr char kOldProgram[] = "old program";
constexpr char kOldArchive[] = "old archive";

// The confirmation is one box made of five texts joined in this order, so a change of order in the
// patcher fails every test that compares it.
std::string Confirmation() {
    return std::string(patcher_texts::kConfirmStart) + patcher_texts::kConfirmNeedsGame +
           patcher_texts::kConfirmInstalled + patcher_texts::kConfirmBlank +
           patcher_texts::kConfirmQuestion;
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    // A file that cannot be examined gives 0, which equals neither 0700 nor 0755, so a missing
    // program fails the mode checks too.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A shipped patch beside the patcher, an installed game with the old files, the settings store
// pointing at it, and locks of this test's own.
class PatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = ::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", temp_.path().c_str(), 1);

        WriteText(own_ / "velmora", newProgram_);
        // The shipped program has mode 0755 and the installed one 0700, so the mode as well as the
        // content tells which of the two is in place.
        fs::permissions(own_ / "velmora", fs::perms(0755));
        WriteText(own_ / "dat.arc", newArchive_);
        WriteText(install_ / "velmora", kOldProgram);
        fs::permissions(install_ / "velmora", fs::perms(0700));
        WriteText(install_ / "dat.arc", kOldArchive);
        SetInstallPath(install_.string() + "/");
    }
    void TearDown() override {
        if (oldRuntime_.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        }
    }

    // Replaces the whole store with this one value, in quotes. Tests that need a missing key or an
    // unquoted value write registry_ themselves.
    void SetInstallPath(const std::string& utf8) {
        WriteText(registry_, "[Software\\VARKO\\VELMORA]\nINSTALL_PATH=\"" + utf8 + "\"\n");
    }
    // The store is opened afresh from registry_ on each call, so a test may rewrite or remove that
    // file between runs.
    ExitStatus Run() { return RunPatcher(own_, platform::SettingsStore(registry_), dialogs_); }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const HeadlessDialogs::Box& box : dialogs_.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // The installed folder holds exactly the old files, under their names and nothing else.
    void ExpectOldFilesOnly() const {
        EXPECT_EQ(ReadText(install_ / "velmora"), kOldProgram);
        EXPECT_EQ(ModeOf(install_ / "velmora"), 0700u);
        EXPECT_EQ(ReadText(install_ / "dat.arc"), kOldArchive);
        // The count catches temporary files and backups under whatever name the patcher gives
        // them.
        EXPECT_EQ(EntriesOf(install_), 2u);
    }
    static size_t EntriesOf(const fs::path& folder) {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // Takes the lock and drops it again at the end of the expression, so asking does not leave it
    // held.
    static bool LockIsFree() { return InstanceLock::TryAcquire("velmora_fix") != nullptr; }

    // Runs `body` in a child process and answers how it ended.
    static int InChild(const std::function<int()>& body) {
        pid_t child = ::fork();
        // _exit skips destructors and exit handlers, so the child does not tear down its copy of
        // the fixture. Test failures recorded in the child would not reach the parent either, so
        // the body must report through its return value.
        if (child == 0)
            ::_exit(body());
        int status = 0;
        ::waitpid(child, &status, 0);
        // This is the raw wait status; callers take it apart with WIFEXITED or WIFSIGNALED.
        return status;
    }

    TempFolder temp_;
    // These paths are built from temp_, which must therefore be declared first.
    fs::path own_ = temp_.path() / "patch";
    fs::path install_ = temp_.path() / "game";
    fs::path registry_ = temp_.path() / "registry.ini";
    std::string newProgram_ = std::string(1000, 'P');
    // The sizes matter to the tests that limit file size to 50000 bytes: the program's 1000 fit,
    // the archive's 100000 do not.
    std::string newArchive_ = std::string(100000, 'A');
    HeadlessDialogs dialogs_;
    std::string oldRuntime_;
};

TEST_F(PatcherTest, ReplacesBothFilesKeepingTheProgramExecutableAndSaysSo) {
    EXPECT_EQ(Run(), kPatched);

    EXPECT_EQ(ReadText(install_ / "velmora"), newProgram_);
    EXPECT_EQ(ModeOf(install_ / "velmora"), 0755u);
    EXPECT_EQ(ReadText(install_ / "dat.arc"), newArchive_);
    EXPECT_EQ(EntriesOf(install_), 2u) << "no temporary file or backup is left behind";

    // No answer was queued for the question, yet the run went on: without a queued answer these
    // dialogs do not cancel.
    ASSERT_EQ(dialogs_.Boxes().size(), 2u);
    EXPECT_EQ(dialogs_.Boxes()[0].text, Confirmation());
    EXPECT_EQ(dialogs_.Boxes()[0].type, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
    EXPECT_EQ(dialogs_.Boxes()[1].text, std::string(patcher_texts::kDone) + patcher_texts::kEnjoy);
    EXPECT_EQ(dialogs_.Boxes()[1].type, platform::MB_OK | platform::MB_ICONINFORMATION);
    for (const HeadlessDialogs::Box& box : dialogs_.Boxes())
        EXPECT_EQ(box.caption, patcher_texts::kCaption);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(PatcherTest, AFirstInstallCreatesTheFiles) {
    // With no old files there is nothing to set aside or take a mode from, and the run must still
    // succeed.
    fs::remove(install_ / "velmora");
    fs::remove(install_ / "dat.arc");
    EXPECT_EQ(Run(), kPatched);
    EXPECT_EQ(ReadText(install_ / "velmora"), newProgram_);
    EXPECT_EQ(ReadText(install_ / "dat.arc"), newArchive_);
}

TEST_F(PatcherTest, TheGameOrItsLauncherRunningRefusesWithOneBoxAndTakesNoLock) {
    struct Case {
        const char* runningLock;
        const char* box;
    };
    const Case cases[] = {
        {"velmora_app", patcher_texts::kGameRunning},
        {"velmora_menu", patcher_texts::kLauncherRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runningLock);
        // Boxes pile up across runs of one test, so each case starts from an empty list.
        dialogs_.Clear();
        // Held until the end of the loop body, so the second case meets the launcher's lock alone.
        auto running = InstanceLock::TryAcquire(c.runningLock);
        ASSERT_NE(running, nullptr);

        EXPECT_EQ(Run(), kFailed);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(dialogs_.Boxes()[0].type, platform::MB_OK | platform::MB_ICONERROR);
        // Even a lock taken and released again could leave its file, so the missing file shows
        // that the refusal comes before the patcher's own lock is tried.
        EXPECT_FALSE(fs::exists(InstanceLock::PathFor("velmora_fix")));
        ExpectOldFilesOnly();
    }
}

TEST_F(PatcherTest, ASecondPatcherEndsSilently) {
    // The first patcher is another process that holds its lock while it works.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        auto lock = InstanceLock::TryAcquire("velmora_fix");
        // The child reports over the pipe once it has tried the lock. Without this the parent
        // could run first and find the lock free.
        char c = lock ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        // The child keeps the lock by staying alive until it is killed at the end of the test.
        for (;;)
            ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');

    EXPECT_EQ(Run(), kNotRun);
    EXPECT_TRUE(dialogs_.Boxes().empty());
    ExpectOldFilesOnly();

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
}

TEST_F(PatcherTest, CancelReadsAndCopiesNothingAndReleasesTheLock) {
    // The answer is taken by the first box of the run, the confirmation.
    dialogs_.QueueAnswer(platform::IDCANCEL);
    // Had the store been read after Cancel, this would give a box of its own.
    fs::remove(registry_);
    EXPECT_EQ(Run(), kNotRun);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Confirmation()});
    ExpectOldFilesOnly();
    EXPECT_TRUE(LockIsFree());
}

TEST_F(PatcherTest, AMissingFileIsNamedAndNothingIsCopied) {
    // Each shipped file is left out in turn. When the second one is missing, the first must not
    // have been copied already.
    for (const char* name : kPatchFiles) {
        SCOPED_TRACE(name);
        dialogs_.Clear();
        const fs::path shipped = own_ / name;
        const std::string bytes = ReadText(shipped);
        fs::remove(shipped);

        EXPECT_EQ(Run(), kFailed);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                                  Confirmation(), std::string(name) + patcher_texts::kNotFound}));
        EXPECT_EQ(dialogs_.Boxes()[1].type, platform::MB_OK | platform::MB_ICONERROR);
        ExpectOldFilesOnly();
        // Put back so that the next pass lacks only its own file.
        WriteText(shipped, bytes);
    }
}

TEST_F(PatcherTest, AnUnusableInstallPathGivesItsBoxAndCopiesNothing) {
    // A relative path would be taken from the folder the patcher runs in: run it from the one
    // that holds the game, so that accepting it would patch the game.
    const fs::path oldCwd = fs::current_path();
    fs::current_path(temp_.path());
    struct Case {
        const char* what;
        std::string store;
        const char* box;
    };
    const std::string key = "[Software\\VARKO\\VELMORA]\n";
    // The "too long" path is the real game folder followed by 300 slashes, which the system would
    // still resolve to that folder; accepting it would therefore show as changed files. An empty
    // store text means that no file is written at all.
    const Case cases[] = {
        {"no store", "", patcher_texts::kNotInstalled},
        {"no key", "[Software\\Other]\nINSTALL_PATH=/x/\n", patcher_texts::kNotInstalled},
        {"no value", key + "PICT_ARC=/x/gra.arc\n", patcher_texts::kNoInstallPath},
        {"a number", key + "INSTALL_PATH=dword:1\n", patcher_texts::kNoInstallPath},
        {"empty", key + "INSTALL_PATH=\n", patcher_texts::kNoInstallPath},
        {"relative", key + "INSTALL_PATH=game/\n", patcher_texts::kNoInstallPath},
        {"relative with a backslash", key + "INSTALL_PATH=game\\\n", patcher_texts::kNoInstallPath},
        {"too long", key + "INSTALL_PATH=" + install_.string() + std::string(300, '/') + "\n",
         patcher_texts::kNoInstallPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.Clear();
        fs::remove(registry_);
        if (!c.store.empty())
            WriteText(registry_, c.store);

        EXPECT_EQ(Run(), kFailed);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Confirmation(), c.box}));
        ExpectOldFilesOnly();
    }
    // The working directory belongs to the whole process, so later tests would otherwise start
    // inside this test's temporary folder.
    fs::current_path(oldCwd);
}

TEST_F(PatcherTest, TheInstallPathEndsInOneSeparatorAndMustFitItsField) {
    struct Case {
        std::string value;  // UTF-8
        InstallFolder result;
        std::string folder;
    };
    const std::string fits(258, 'a');  // 259 bytes with the separator, 260 with the terminator
    // The two long cases sit on either side of the limit. A slash, 257 letters and a slash make
    // 259 bytes and pass; a slash and 258 letters are also 259, but the separator still to be
    // added makes 260 and leaves no room for the terminator.
    const Case cases[] = {
        {"/games/velmora/", InstallFolder::Found, "/games/velmora/"},
        {"/games/velmora", InstallFolder::Found, "/games/velmora/"},
        {"/games/velmora\\", InstallFolder::Found, "/games/velmora/"},
        // The CP932 form of "表" ends in a backslash's byte; the name still needs its separator.
        {"/games/表", InstallFolder::Found, "/games/表/"},
        {"/" + fits.substr(1) + "/", InstallFolder::Found, "/" + fits.substr(1) + "/"},
        {"/" + fits, InstallFolder::NoPath, ""},
        {"/", InstallFolder::Found, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetInstallPath(c.value);
        fs::path folder;
        EXPECT_EQ(ReadInstallFolder(platform::SettingsStore(registry_), &folder), c.result);
        // A refused path must leave the folder as it was, here empty.
        EXPECT_EQ(folder.string(), c.folder);
    }
}

// The disk fills up while the archive is written: the program's new copy is complete, but
// nothing may take the old files' place.
TEST_F(PatcherTest, ACopyThatFailsHalfWayLeavesTheOldFiles) {
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);  // a full disk: writes fail instead of ending the process
        // Set in the child, since a lowered hard limit cannot be raised again without privilege
        // and would hinder the rest of the test program.
        const rlimit limit{50000, 50000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ExitStatus result = Run();
        const std::vector<std::string> expected = {
            Confirmation(), std::string("dat.arc") + patcher_texts::kCopyFailed};
        // The boxes are recorded in the child's memory, so they have to be compared here; the
        // parent's dialogs_ stays empty.
        return result == kFailed && BoxTexts() == expected ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed copy gives its box and no completion box";
    ExpectOldFilesOnly();
}

// The patcher is killed while it writes the archive (the file-size limit's signal ends it).
TEST_F(PatcherTest, APatcherKilledHalfWayLeavesTheOldFilesInPlace) {
    const int status = InChild([&] {
        const rlimit limit{50000, 50000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // SIGXFSZ keeps its default action here, so the write that passes 50000 bytes ends the
        // process inside Run and the return below is not reached.
        Run();
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // Only the two names are checked, not the number of entries: a killed process has no chance to
    // remove its temporary files.
    EXPECT_EQ(ReadText(install_ / "velmora"), kOldProgram);
    EXPECT_EQ(ReadText(install_ / "dat.arc"), kOldArchive);
    // The lock must not outlive the process that held it, or a crash would bar every later run.
    EXPECT_TRUE(LockIsFree());
}

// The program is already renamed into place when the archive's rename fails (something else
// holds its name): the old program is put back.
TEST_F(PatcherTest, AFailedSecondRenamePutsTheFirstFileBack) {
    fs::remove(install_ / "dat.arc");
    // This makes dat.arc a folder with a file in it. A regular file cannot be renamed over a
    // folder, so the archive fails at its rename and not while it is written.
    WriteText(install_ / "dat.arc" / "in the way", "x");

    EXPECT_EQ(Run(), kFailed);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{Confirmation(),
                                        std::string("dat.arc") + patcher_texts::kCopyFailed}));
    EXPECT_EQ(ReadText(install_ / "velmora"), kOldProgram);
    EXPECT_EQ(ModeOf(install_ / "velmora"), 0700u);
    // The two entries are the restored program and the folder named dat.arc.
    EXPECT_EQ(EntriesOf(install_), 2u);
}

TEST_F(PatcherTest, AFailedSecondRenameRemovesAFirstFileThatWasNotThereBefore) {
    fs::remove(install_ / "velmora");
    fs::remove(install_ / "dat.arc");
    WriteText(install_ / "dat.arc" / "in the way", "x");

    EXPECT_EQ(Run(), kFailed);
    // There was no old program to put back, so undoing the first rename means removing the new
    // file.
    EXPECT_FALSE(fs::exists(install_ / "velmora"));
    // Only the folder in the way remains.
    EXPECT_EQ(EntriesOf(install_), 1u);
}

}  // namespace
}  // namespace patcher
