/*
 * Starts the game on the headless backend against an install folder written for the test, and
 * checks start-up, archives, quitting, display modes and shutdown. A test puts its steps into
 * TestGame::body; RunIn writes the folder, makes it the current directory and calls RunGame, which
 * reaches Main, and so the body, once the start checks have passed. Inside the body StartGame
 * comes first, since frames, archives and dialogs depend on it. Results are read back from the
 * backend's boxes, window and presenter and from GameErrorLog.txt.
 */
#include "game/game_app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "engine/draw.h"
#include "engine/pixel_format.h"
#include "engine/task_manager.h"
#include "game/game_entry.h"
#include "game/game_utils.h"
#include "game/option_block.h"
#include "platform/headless/headless_backend.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "presentation/effect_generator.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "velmora_game/game_texts.h"

namespace {

using game_testing::GameFolder;
using game_testing::Sjis;
using game_testing::SolidBmp;
using platform::testing::ReadText;
using platform::testing::WriteText;

// The game with the test's own main loop in place of the default one; without a body it runs
// the game's own.
class TestGame : public CGameApp {
public:
    int Main() override {
        // Counted before the choice of body, so 0 means the start was refused and 1 that the main
        // loop was reached.
        ++mainRuns;
        if (!body)
            return CGameApp::Main();
        body();
        return 0;
    }
    // Left empty, the game's own Main runs. The refusal tests set a body that does nothing, so a
    // start that gets through returns at once.
    std::function<void()> body;
    int mainRuns = 0;
};

// Holds an instance lock in a child process until destroyed, as another program would.
class LockHolder {
public:
    // The child takes the lock, reports with one byte and then sleeps. The parent's read waits for
    // that byte, so by the time the constructor returns the lock is either held by the child or
    // held() is false.
    explicit LockHolder(const char* name) {
        int ready[2];
        // Without a pipe no child is made: child_ stays -1, held() is false and the destructor
        // does nothing.
        if (::pipe(ready) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            auto lock = platform::InstanceLock::TryAcquire(name);
            const char c = lock ? 'y' : 'n';
            (void)::write(ready[1], &c, 1);
            // The child must not leave this loop, or it would go on running the tests as a second
            // copy of the program.
            for (;;)
                ::pause();
        }
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Killing the child ends its hold on the lock, and waitpid makes sure it is gone before the
    // next holder is made. The test for a positive id matters: kill with -1 would signal every
    // process this one may reach, and with 0 its whole process group.
    ~LockHolder() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    bool held_ = false;
};

// Whether another process could take the lock now.
bool FreeForOthers(const char* name) {
    // The attempt runs in a child so that it counts as another process. _exit skips the exit
    // handlers and unwritten buffers copied from the test program, and the child's end gives up a
    // lock it took, so the probe leaves things as they were.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(platform::InstanceLock::TryAcquire(name) ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as not free.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class GameAppTest : public testing::Test {
protected:
    // Writes `game`'s folder and runs the game in it, the game folder being the start-up folder.
    int RunIn(GameFolder& installed, TestGame& game) {
        installed.Write();
        // The current directory belongs to the whole process, so it is put back after the run;
        // otherwise later tests would start in this test's folder.
        const std::filesystem::path oldDir = std::filesystem::current_path();
        std::filesystem::current_path(installed.game());
        const int result = RunGame(game);
        std::filesystem::current_path(oldDir);
        return result;
    }
    int Run(TestGame& game) { return RunIn(folder, game); }
    // Read from disk at each call, so a body can look at what the game has logged while it is
    // still running.
    std::string ErrorLog() { return ReadText(folder.game() / "GameErrorLog.txt"); }
    const std::vector<platform::headless::HeadlessDialogs::Box>& Boxes() {
        return backend.dialogs().Boxes();
    }
    // The only box shown so far was this one.
    void ExpectTheOneBox(const char* text, const char* caption, unsigned type) {
        // The count is asserted first because Boxes()[0] cannot be read from an empty list. It
        // covers all boxes since the last Clear, so a test that loops over rows has to clear them
        // before each one.
        ASSERT_EQ(Boxes().size(), 1u) << text;
        EXPECT_EQ(Boxes()[0].text, text);
        EXPECT_EQ(Boxes()[0].caption, caption);
        EXPECT_EQ(Boxes()[0].type, type);
    }

    // GoogleTest makes a new fixture object for each test, so each one begins with a newly
    // installed backend and a folder of its own.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;
};

TEST_F(GameAppTest, AnotherInstanceOrTheLauncherRefusesTheStartWithItsBox) {
    struct Row {
        const char* heldLock;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"velmora_app", game_texts::kAlreadyRunning},
        {"velmora_menu", game_texts::kLauncherRunning},
    };
    for (const Row& row : rows) {
        // The holder lives for one row, so its lock is gone before the next row holds the other
        // one.
        LockHolder other(row.heldLock);
        ASSERT_TRUE(other.held());
        backend.dialogs().Clear();
        TestGame game;
        game.body = [] {};
        EXPECT_EQ(Run(game), 0);
        EXPECT_EQ(game.mainRuns, 0) << row.heldLock;
        // The refusal comes before the window is made, so the box is all the player sees.
        EXPECT_FALSE(backend.window().IsCreated());
        ExpectTheOneBox(row.text, game_texts::kCaption, platform::MB_ICONERROR);
    }
}

TEST_F(GameAppTest, MissingInstallInformationEndsTheProgramWithItsBox) {
    const std::vector<std::string> dropped = {"INSTALL_PATH", "LIB_ARC", "INSTALL_TYPE"};
    for (const std::string& name : dropped) {
        // Each row has a folder that lacks just one value, which shows that each of the three is
        // needed by itself.
        GameFolder broken;
        broken.values.erase(name);
        backend.dialogs().Clear();
        TestGame game;
        game.body = [] {};
        EXPECT_EQ(RunIn(broken, game), 0);
        EXPECT_EQ(game.mainRuns, 0) << name;
        ExpectTheOneBox(game_texts::kNotInstalled, game_texts::kCaption, platform::MB_ICONERROR);
    }
    // The refused start keeps no lock behind.
    EXPECT_TRUE(FreeForOthers("velmora_app"));
}

TEST_F(GameAppTest, AMissingSecondPictureArchiveIsLoggedAndTheGameStillRuns) {
    // This has to come before Run, because the folder is written from these maps.
    folder.archives.erase("gra2.arc");
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        EXPECT_FALSE(game.IsArchiveOpen(CGameApp::kSubPictureArchive));
        // Slots 0 to 4 must all be open, so the failure of gra2.arc does not stop the opening of
        // the others.
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_TRUE(game.IsArchiveOpen(slot)) << slot;
        const std::string expected = std::string(game_texts::kSubArchiveMissing) + " [" +
                                     (folder.game() / "gra2.arc").string() + "]";
        EXPECT_NE(ErrorLog().find(expected), std::string::npos) << ErrorLog();

        // The rest of the start-up ran: display task, work pages, frames.
        EXPECT_TRUE(game.GetTaskList().IsLinked(&game.GetDraw()));
        EXPECT_NE(game.GetWorkPage().GetDDSurface(), nullptr);
        EXPECT_NE(game.GetScreenCopy().GetDDSurface(), nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(game.StepFrame());
        // Three steps give exactly three frames: start-up adds none of its own to the count.
        EXPECT_EQ(game.GetFrameCount(), 3u);
        EXPECT_GE(backend.presenter().ShowCount(), 1u);
        // No open archive has the name, and the closed slot is passed over rather than handed
        // back.
        EXPECT_EQ(game.FindPictureArchive("sub.bmp"), nullptr);
    };
    Run(game);
    // Checked outside the body, since a refused start would skip the body with all its checks and
    // the test would pass unnoticed.
    EXPECT_EQ(game.mainRuns, 1);
}

TEST_F(GameAppTest, AMissingLayoutTableIsSaidInABoxAndTheGameStillRuns) {
    struct Row {
        const char* table;
        const char* box;
    };
    const std::vector<Row> rows = {
        {"system1.lib", game_texts::kNoSystem1},
        {"system2.lib", game_texts::kNoSystem2},
    };
    for (const Row& row : rows) {
        GameFolder broken;
        // Only the entry is taken out. system.arc itself still opens, so the start gets as far as
        // reading the table.
        broken.archives["system.arc"].erase(row.table);
        backend.dialogs().Clear();
        TestGame game;
        game.body = [&] {
            ASSERT_TRUE(game.StartGame());
            // Unlike the box of a refused start, this one has the caption ERROR and no icon, and
            // the start goes on after it.
            ExpectTheOneBox(row.box, "ERROR", platform::MB_OK);
            EXPECT_TRUE(game.StepFrame());
        };
        RunIn(broken, game);
        EXPECT_EQ(game.mainRuns, 1);
    }
}

TEST_F(GameAppTest, PicturesComeFromGraThenGra2ThenTheStartupFolder) {
    // Each source has its own picture size, so the width tells where a picture came from. both.bmp
    // is 2 wide in gra.arc and 5 wide in gra2.arc; a load that gives 2 has searched gra.arc first.
    folder.archives["gra.arc"]["both.bmp"] = SolidBmp(2, 2, 255, 0, 0);
    folder.archives["gra.arc"]["gra_only.bmp"] = SolidBmp(3, 3, 255, 0, 0);
    folder.archives["gra2.arc"]["both.bmp"] = SolidBmp(5, 5, 0, 255, 0);
    folder.archives["gra2.arc"]["gra2_only.bmp"] = SolidBmp(6, 6, 0, 255, 0);
    const auto folderPicture = SolidBmp(7, 7, 0, 0, 255);
    const auto outsidePicture = SolidBmp(9, 9, 0, 0, 255);
    WriteText(folder.game() / "folder_only.bmp",
              std::string(folderPicture.begin(), folderPicture.end()));
    // A real file outside the game folder, so the two rows that climb out fail because of their
    // path and not because nothing is there.
    WriteText(folder.root() / "outside.bmp",
              std::string(outsidePicture.begin(), outsidePicture.end()));

    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        struct Row {
            const char* name;
            int loaded, width;
        };
        const std::vector<Row> rows = {
            {"both.bmp", 1, 2},        {"BOTH.BMP", 1, 2},        {"gra_only.bmp", 1, 3},
            {"gra2_only.bmp", 1, 6},   {"folder_only.bmp", 1, 7}, {"missing.bmp", 0, 0},
            {"..\\outside.bmp", 0, 0}, {"../outside.bmp", 0, 0},
        };
        // The three loaders must agree on the search order. A null archive asks for the search,
        // and a failed load leaves a new picture with width 0.
        for (const Row& row : rows) {
            CDirectDrawSurface surface;
            EXPECT_EQ(game.LoadSurface(row.name, surface, nullptr), row.loaded) << row.name;
            EXPECT_EQ(surface.GetWidth(), row.width) << row.name;

            CDIB picture;
            EXPECT_EQ(game.LoadImage(row.name, picture, nullptr), row.loaded) << row.name;
            EXPECT_EQ(picture.GetWidth(), row.width) << row.name;
            CAlphaPlane plane;
            EXPECT_EQ(game.LoadAlphaPlane(row.name, plane, nullptr), row.loaded) << row.name;
            EXPECT_EQ(plane.GetWidth(), row.width) << row.name;
        }
        // A given archive is used as it is, and loading again replaces the old picture.
        CDirectDrawSurface surface;
        EXPECT_EQ(game.LoadSurface("both.bmp", surface, nullptr), 1);
        EXPECT_EQ(
            game.LoadSurface("both.bmp", surface, game.GetArchive(CGameApp::kSubPictureArchive)),
            1);
        // Width 5 is the copy in gra2.arc; a search would have given the one of width 2 again.
        EXPECT_EQ(surface.GetWidth(), 5);
        // The countdown pictures of the start-up came from gra.arc.
        for (int i = 0; i < CGameMain::kCountdownCount; ++i)
            EXPECT_EQ(game.GetScene().GetCountdown(i).GetWidth(), 8) << i;
    };
    Run(game);
    EXPECT_EQ(game.mainRuns, 1);
}

TEST_F(GameAppTest, SurfacesRebuiltAfterTheGameIsGoneReadNoneOfItsArchives) {
    // The display rebuilds file surfaces from the picture archive while the game runs; once
    // the game and its archives are gone it must read them from the start-up folder.
    const auto picture = SolidBmp(7, 7, 0, 0, 255);
    WriteText(folder.game() / "late.bmp", std::string(picture.begin(), picture.end()));
    {
        // The scope ends the life of the game and its archives before the surface below is loaded.
        TestGame game;
        game.body = [&] { ASSERT_TRUE(game.StartGame()); };
        Run(game);
    }
    CDirectDrawSurface surface;
    // The surface's own Load gives 0 for success, where the game's LoadSurface gives 1. RunIn has
    // already put the old current directory back, so late.bmp must be found through the remembered
    // start-up folder.
    ASSERT_EQ(surface.Load("late.bmp", nullptr), 0);
    // Rebuilding reads the file a second time, and an archive pointer left over from the game
    // would be used here.
    GetDirectDrawManager().Reload();
    EXPECT_NE(surface.GetDDSurface(), nullptr) << "rebuilt from the folder";
}

TEST_F(GameAppTest, ReadFileGivesTheWholeEntryOrNothing) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        // The old content shows whether a read replaces it or adds to it.
        std::vector<uint8_t> bytes = {1, 2, 3};
        ASSERT_EQ(game.ReadFile("MAIN.TXT", CGameApp::kScriptArchive, bytes), 1);
        // The bytes arrive as stored, still in the script's encoding and with CR LF.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Sjis("[start]\r\nこんにちは。<KW>\r\n"));
        EXPECT_EQ(game.GetFileSize("main.txt", CGameApp::kScriptArchive), bytes.size());
        EXPECT_EQ(game.FileExists("main.txt", CGameApp::kScriptArchive), 1);
        EXPECT_EQ(game.FileExists("main.txt", CGameApp::kDataArchive), 0);

        struct Row {
            const char* name;
            int slot;
            const char* logged;
        };
        // The message depends on where the read fails: a missing script is logged for its size, a
        // missing sound as not in the archive. main.txt exists, but slot 9 cannot supply it.
        const std::vector<Row> rows = {
            {"missing.txt", CGameApp::kScriptArchive, game_texts::kNoFileSize},
            {"missing.wav", CGameApp::kSoundArchive, game_texts::kNotInArchive},
            {"main.txt", 9, game_texts::kNotInArchive},
        };
        for (const Row& row : rows) {
            bytes = {1, 2, 3};
            EXPECT_EQ(game.ReadFile(row.name, row.slot, bytes), 0) << row.name;
            EXPECT_TRUE(bytes.empty());
            // clear() would empty the vector but keep its memory; a failed read has to release
            // that as well.
            EXPECT_EQ(bytes.capacity(), 0u) << "nothing stays allocated";
            const std::string line = std::string(row.logged) + " [" + row.name + "]";
            EXPECT_NE(ErrorLog().find(line), std::string::npos) << line;
            // The title must end with the latest error, so each row has to show up there after the
            // one before.
            EXPECT_TRUE(backend.window().GetTitle().ends_with(line));
        }
    };
    Run(game);
}

TEST_F(GameAppTest, TheCloseBoxAsksThroughTheDialogAndOnlyYesEndsTheGame) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        // The running game holds its lock against other processes. The same probe after EndGame
        // must find it free.
        EXPECT_FALSE(FreeForOthers("velmora_app"));

        // Answered no: the game goes on, and the window stays.
        backend.window().PushClose();
        // PushClose only queues the press; this step handles it and raises the question. It
        // returns true because the game goes on until the answer is given.
        EXPECT_TRUE(game.StepFrame());
        EXPECT_EQ(game.GetYesNo().m_shown, 1) << "the dialog asks, no box";
        EXPECT_TRUE(Boxes().empty());
        // The helper's result tells whether the game goes on: true after no, false after yes.
        EXPECT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kNo));
        EXPECT_EQ(game.GetQuitRequest(), 0);
        EXPECT_TRUE(backend.window().IsCreated()) << "the close box never closes by itself";
        EXPECT_TRUE(game.StepFrame());

        // A second press asks again; yes ends the main loop and the answer is taken.
        backend.window().PushClose();
        EXPECT_TRUE(game.StepFrame());
        EXPECT_FALSE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kYes));
        EXPECT_EQ(game.GetYesNo().m_answer, 0) << "the answer is taken";
        EXPECT_TRUE(Boxes().empty());

        // EndGame saves the options, removes the window and gives up the lock, and all three are
        // checked before the body returns.
        game.EndGame();
        EXPECT_TRUE(std::filesystem::exists(folder.game() / "sys" / "option.dat"));
        EXPECT_FALSE(backend.window().IsCreated());
        EXPECT_TRUE(FreeForOthers("velmora_app"));
    };
    Run(game);
}

TEST_F(GameAppTest, QuitMessageOrConfirmationsOffEndTheGameWithoutAQuestion) {
    for (bool quitMessage : {true, false}) {
        GameFolder fresh;
        backend.dialogs().Clear();
        TestGame game;
        game.body = [&] {
            ASSERT_TRUE(game.StartGame());
            if (quitMessage) {
                backend.window().PostQuit(0);
            } else {
                // With confirmations at 0 the close press counts as agreed, so the next StepFrame
                // returns false just as it does after a quit message.
                game.GetScene().GetOptions().confirmations = 0;
                backend.window().PushClose();
            }
            EXPECT_FALSE(game.StepFrame());
            EXPECT_TRUE(Boxes().empty());
            game.EndGame();
        };
        RunIn(fresh, game);
        // The options are saved on both ways out, so skipping the question does not lose them.
        EXPECT_TRUE(std::filesystem::exists(fresh.game() / "sys" / "option.dat")) << quitMessage;
    }
}

TEST_F(GameAppTest, WithoutADisplayFormatTheGameRefusesToRun) {
    // The start is made by hand instead of through RunIn, so that Run can be given
    // kCapsSystemMemory. The order is that of a start: instance lock, install information, Setup,
    // Run. No body is set, so the game's own Main runs and does the refusing.
    folder.Write();
    TestGame game;
    ASSERT_EQ(game.CheckSingleInstance(), 1);
    ASSERT_EQ(game.ReadInstallInfo(1), 1);
    CQLMApp::Setup(103, 1, 2);
    // GDI only: the back surface has no display format.
    game.Run(1024, 768, CQLMApp::kCapsSystemMemory, 1, 1, 1280, 768);
    EXPECT_EQ(game.mainRuns, 1);
    ASSERT_FALSE(Boxes().empty());
    // The last box is the one that counts; others may have been shown before it.
    EXPECT_EQ(Boxes().back().text, game_texts::kNoDirectDraw);
    EXPECT_EQ(Boxes().back().caption, "ERROR");
    EXPECT_EQ(Boxes().back().type, platform::MB_OK);
    // The refusal comes before the first frame and before the options are saved.
    EXPECT_EQ(game.GetFrameCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.game() / "sys" / "option.dat"));
}

TEST_F(GameAppTest, FilesOfTheInstallFolderStayInIt) {
    WriteText(folder.game() / "MOVIE.INI", "off\n");
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        EXPECT_EQ(game.IsMovieEnabled(), 0) << "found without regard to case";
        EXPECT_EQ(game.IsMpgMovie(), 0);

        EXPECT_EQ(game.MakeFolder("save"), 1);
        EXPECT_EQ(game.MakeFolder("SAVE"), 1) << "an existing folder is no error";
        EXPECT_TRUE(std::filesystem::is_directory(folder.game() / "save"));
        // Backslashes in a name become folder levels, whatever separator the platform uses.
        EXPECT_EQ(game.MakeBasePath("save\\save1.sav"), folder.game() / "save" / "save1.sav");
        // Climbing out with either slash, an absolute path and a drive letter are all refused;
        // MakeBasePath then gives no path at all, so a caller cannot open the file by mistake.
        for (const char* outside : {"..\\escape", "../escape", "/tmp/escape", "C:\\escape"}) {
            EXPECT_EQ(game.MakeFolder(outside), 0) << outside;
            EXPECT_EQ(game.MakeBasePath(outside), std::nullopt) << outside;
        }
        EXPECT_FALSE(std::filesystem::exists(folder.root() / "escape"));
    };
    Run(game);
    EXPECT_EQ(game.mainRuns, 1);
}

TEST_F(GameAppTest, ArchiveDatesAreKeptForTheFirstFiveSlots) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        std::string text;
        EXPECT_EQ(game.FormatArchiveDate(CGameApp::kScriptArchive, &text), 1);
        struct stat status {};
        // The expected date comes from msg.arc on disk, so the script slot must have kept the
        // modification time of that very file.
        ASSERT_EQ(::stat((folder.game() / "msg.arc").c_str(), &status), 0);
        EXPECT_EQ(text, game::FormatArchiveDate(status.st_mtime));
        // The result is 0, yet the text is still filled in, so it can be shown as it is.
        EXPECT_EQ(game.FormatArchiveDate(CGameApp::kSubPictureArchive, &text), 0);
        EXPECT_EQ(text, game_texts::kNoArchiveDate);
    };
    Run(game);
}

TEST_F(GameAppTest, TheQuestionIsNotAskedTwiceAndStopsTheScenesModes) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        CTaskManager& tasks = game.GetTaskList();

        // A question already up: the close box does nothing, and still keeps the window.
        game.GetYesNo().Start(CYesNoManager::kPriority);
        EXPECT_EQ(game.OnQuitRequest(), 0);
        // The 1 reports the message as handled, which keeps the default handling from closing the
        // window.
        EXPECT_EQ(game.WndProc(nullptr, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0), 1);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(game.GetQuitRequest(), 0);
        game.GetYesNo().End();
        tasks.RunPhase(0);

        // During play, asking to quit ends skip and auto before the question.
        OptionBlock& options = game.GetScene().GetOptions();
        options.autoMode = 1;
        options.skipMode = 1;
        game.GetScene().Start(CScreenTask::kScreenPriority);
        // Here 1 means a question was raised; with one already up, the same call gave 0 above.
        EXPECT_EQ(game.OnQuitRequest(), 1);
        EXPECT_EQ(options.autoMode, 0);
        EXPECT_EQ(options.skipMode, 0);
        EXPECT_EQ(game.GetYesNo().m_shown, 1);
        EXPECT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kNo));

        // In the scene replay and the music mode the question is of type 1, which shows the
        // same picture.
        const struct {
            int mode;
            int type;
        } types[] = {
            {CGameMain::kNormalPlay, 0}, {CGameMain::kCgGallery, 0}, {CGameMain::kSceneReplay, 1},
            {CGameMain::kMusicMode, 1},  {CGameMain::kDemo, 0},      {CGameMain::kSpecialPlay, 0},
        };
        for (const auto& row : types) {
            game.GetScene().SetExtrasMode(row.mode);
            EXPECT_EQ(game.QuitQuestionType(), row.type) << row.mode;
        }
        game.GetScene().SetExtrasMode(CGameMain::kSceneReplay);
        game.RequestQuit(1);
        EXPECT_EQ(game.GetYesNo().m_shown, 1);
        EXPECT_TRUE(Boxes().empty());
    };
    Run(game);
}

TEST_F(GameAppTest, FullScreenSwitchesAndTheToggleNeverGoesWide) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        CDraw& draw = game.GetDraw();
        // The first argument chooses full screen, the second the wide form. From full and wide,
        // one toggle gives a window and the next gives full screen without wide: the earlier wide
        // choice is not brought back.
        game.SetDisplayMode(1, 1);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_EQ(draw.IsWideActive(), 1);
        game.ToggleFullScreen();
        EXPECT_EQ(draw.IsFullScreen(), 0);
        EXPECT_EQ(draw.IsWideActive(), 0);
        game.ToggleFullScreen();
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_EQ(draw.IsWideActive(), 0);
        game.SetDisplayMode(0, 0);
        EXPECT_EQ(draw.IsFullScreen(), 0);
        game.SetDisplayMode(1, 0);
        EXPECT_EQ(draw.IsWideActive(), 0);
        // Shutdown leaves full screen.
        game.Shutdown();
        EXPECT_EQ(draw.IsFullScreen(), 0);
    };
    Run(game);
}

TEST_F(GameAppTest, TheDisplayModeThatShowsAlreadyIsNotSwitchedAgain) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        CDirectDrawSurface& back = *game.GetDraw().GetSecondarySurface();
        // A switch rebuilds the screen and shows all of the picture again.
        const struct {
            int fullScreen, kind;
            bool switches;
        } steps[] = {
            {1, 1, true}, {1, 1, false}, {1, 0, true},  {1, 0, false},
            {0, 0, true}, {0, 0, false}, {0, 1, false}, {1, 1, true},
        };
        // Each step depends on the state the one before left. {0, 1} after {0, 0} switches
        // nothing, because the kind makes no difference in a window, but {1, 1} after that does.
        for (const auto& step : steps) {
            // Cleared before each call, so a dirty area found afterwards can only come from that
            // call.
            back.ClearDirtyRect();
            game.SetDisplayMode(step.fullScreen, step.kind);
            EXPECT_EQ(back.HasDirtyRect(), step.switches) << step.fullScreen << "," << step.kind;
        }
    };
    Run(game);
}

TEST_F(GameAppTest, GrayscaleConvertsASurfaceInTheDisplayFormat) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        CDirectDrawSurface surface;
        ASSERT_EQ(surface.Create(5, 3, kSystemMemory), 0);
        surface.Fill(200, 100, 30);
        EXPECT_EQ(game.Grayscale(surface), 1);
        const uint8_t* bits = surface.Lock();
        ASSERT_NE(bits, nullptr);
        const int bytes = pixel::BytesPerPixel(surface.GetPixelFormat());
        for (int y = 0; y < 3; ++y) {
            // This is the last of the five pixels in the row. Rows are a pitch apart, which can be
            // more than five pixels' worth of bytes, so a conversion that stops short or steps by
            // width would show here.
            const uint8_t* p = bits + y * surface.GetPitch() + 4 * bytes;
            // Gray is the plain mean of the three channels: (200 + 100 + 30) / 3 = 110. A
            // brightness weighted by colour would give another value.
            EXPECT_EQ(p[0], 110) << y;
            EXPECT_EQ(p[1], 110) << y;
            EXPECT_EQ(p[2], 110) << y;
        }
        surface.Unlock();
    };
    Run(game);
}

TEST_F(GameAppTest, DeletingTheRosterFirstUnlinksEveryTask) {
    // A task that outlives the game, a plain task of the roster deleted early and a screen
    // deleted after it, whose destructor looks itself up in the list.
    CTask outsider;
    {
        TestGame game;
        game.body = [&] {
            ASSERT_TRUE(game.StartGame());
            CTaskManager& tasks = game.GetTaskList();
            ASSERT_EQ(tasks.AddTask(&outsider, 50), 0);
            ASSERT_EQ(tasks.AddTask(&game.GetSnowEffect(), 100), 0);
            game.GetEffectObjects().Start(200);
            ASSERT_TRUE(tasks.IsLinked(&game.GetEffectObjects()));
        };
        Run(game);
    }
    // The game does not own this task, but its shutdown must still clear the links, which would
    // otherwise point at tasks that no longer exist.
    EXPECT_EQ(outsider.GetNext(), nullptr);
    EXPECT_EQ(outsider.GetPrev(), nullptr);
}

TEST_F(GameAppTest, TheLogSinkWritesAMessageWithoutDetailAsItsBareText) {
    TestGame game;
    game.body = [&] {
        ASSERT_TRUE(game.StartGame());
        const game::ErrorLog log = game.LogSink();
        log("alone", {});
        log("with", "detail.dat");
        // The line end is part of the search, so empty brackets after a message without detail
        // would make it fail.
        EXPECT_NE(ErrorLog().find(" : alone\n"), std::string::npos) << ErrorLog();
        EXPECT_NE(ErrorLog().find(" : with [detail.dat]\n"), std::string::npos) << ErrorLog();
    };
    Run(game);
}

}  // namespace
