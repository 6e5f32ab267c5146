// The movies a script starts, as the running game shows them: the scene waits on the player's
// end, draws its frames or its still, keeps it in saves and the backlog, and ends it with the
// play.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "engine/direct_draw_manager.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/movie_stream.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "presentation/movie_player.h"
#include "presentation/transitions.h"
#include "scene/backlog_store.h"
#include "scene/game_main.h"
#include "screens/backlog.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/support/build_folder.h"
#include "tests/support/fake_movie.h"

namespace {

namespace fs = std::filesystem;
using game_testing::Bytes;
using game_testing::GameFolder;
using game_testing::Sjis;
using game_testing::SolidBmp;
using game_testing::ToBytes;
using platform::testing::FakeMovies;
using platform::testing::FakeMovieScript;

constexpr uint32_t kRgbMask = 0xFFFFFF;
constexpr uint32_t kStillGreen = 0x00C800;
constexpr uint32_t kFaceRed = 0xFF0000;

uint32_t PixelAt(CDirectDrawSurface& surface, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, surface.Lock() + y * surface.GetPitch() + x * 4, 4);
    surface.Unlock();
    return v & kRgbMask;
}

// A fake frame i fills every byte with i + 1.
bool IsFakeFrame(uint32_t pixel) {
    const uint32_t level = pixel & 0xFF;
    return level != 0 && pixel == level * 0x010101u;
}

class MovieGame : public CGameApp {
public:
    int Main() override {
        if (StartGame() && e2e::StartPlayAfterFade(*this, "main.txt"))
            body(*this);
        EndGame();
        return 0;
    }
    std::function<void(MovieGame&)> body;
};

class SceneMovieTest : public testing::Test {
protected:
    SceneMovieTest() {
        folder.movieIni.clear();  // movies on
        folder.archives["dat.arc"]["variable.csv"] =
            ToBytes("kind,name,value,min,max\r\nINT,G_CLEAR,0,0,1\r\nINT,f_day,1,0,9\r\n");
        folder.archives["gra.arc"]["still.bmp"] = SolidBmp(1024, 768, 0, 200, 0);
        folder.archives["gra.arc"]["face.bmp"] = SolidBmp(64, 64, 255, 0, 0);
        folder.archives["gra.arc"][Sjis("鍵.bmp")] = key;
        WriteMovieFile("op.mpg", Bytes(600, 7));
    }
    ~SceneMovieTest() override { GetDirectDrawManager().Init(0, 1); }

    void Script(std::string_view text) { folder.archives["msg.arc"]["main.txt"] = ToBytes(text); }
    void WriteMovieFile(const std::string& name, const Bytes& bytes) {
        fs::create_directories(folder.game() / "movie");
        platform::WriteFileAtomic(folder.game() / "movie" / name, bytes.data(), bytes.size());
    }
    // Each run is a program of its own, on a display of its own.
    void Run(const std::function<void(MovieGame&)>& body) {
        backend = &platform::headless::InstallHeadless();
        folder.Write();
        const fs::path oldDir = fs::current_path();
        fs::current_path(folder.game());
        MovieGame game;
        bool ran = false;
        game.body = [&](MovieGame& started) {
            ran = true;
            body(started);
        };
        RunGame(game);
        fs::current_path(oldDir);
        EXPECT_TRUE(ran) << "the play did not start";
    }

    static int Day(MovieGame& game) { return game.GetVariables().GetValue("f_day"); }
    static bool Listed(MovieGame& game) { return game.GetTaskList().IsLinked(&game.GetMovie()); }
    static CDirectDrawSurface& Back(MovieGame& game) {
        return *game.GetDraw().GetSecondarySurface();
    }
    // The decoder runs in real time, the game in virtual time: it gets a moment a frame.
    static void Frame(MovieGame& game) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game.StepFrame();
    }
    // Clicks on through the text until `day` is set; false when it was not within 200 frames.
    static bool AdvanceTo(MovieGame& game, int day) {
        for (int frame = 0; frame < 200 && Day(game) != day; ++frame) {
            game.GetScene().RequestAdvance(0);
            Frame(game);
        }
        return Day(game) == day;
    }
    // The script's first steps, up to its movie.
    static void WaitForTheMovie(MovieGame& game) {
        for (int frame = 0; frame < 5 && !Listed(game); ++frame)
            Frame(game);
    }
    void Click(int x, int y) {
        backend->window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        backend->window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
    }

    platform::headless::HeadlessBackend* backend = &platform::headless::InstallHeadless();
    GameFolder folder;
    Bytes key = SolidBmp(8, 8, 10, 20, 30);
    FakeMovies fakes{FakeMovieScript{}};
};

// A movie that does not loop covers the scene, frame by frame in the middle of black, and holds
// the script until it ends or a click skips it.
TEST_F(SceneMovieTest, AMovieHoldsThePlayUntilItsEndOrAClickAndHidesTheSlots) {
    Script("<ImageLoad 0, face.bmp, 0, 0><ImageMovieLoad op.mpg><Mov f_day, 5>text<KW>");
    fakes.Script().frameCount = 30;  // three seconds
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "clicked" : "to its end");
        Run([&](MovieGame& game) {
            WaitForTheMovie(game);
            ASSERT_TRUE(Listed(game));
            std::set<uint32_t> centres;
            int frames = 0;
            for (; Listed(game) && frames < 300; ++frames) {
                Frame(game);
                EXPECT_EQ(Day(game), 1) << "the script waits at frame " << frames;
                if (!Listed(game))
                    break;
                centres.insert(PixelAt(Back(game), 512, 384));
                EXPECT_EQ(PixelAt(Back(game), 10, 10), 0u) << "the slot is hidden";
                if (click && frames == 5)
                    Click(500, 300);
            }
            for (const uint32_t centre : centres)
                EXPECT_TRUE(IsFakeFrame(centre)) << std::hex << centre;
            if (click) {
                EXPECT_LT(frames, 10);
                EXPECT_EQ(game.GetMovie().m_skipped, 1);
            } else {
                EXPECT_GE(centres.size(), 5u) << "the frames change";
                EXPECT_EQ(game.GetMovie().m_skipped, 0);
            }
            // The frame after the end clears the wait, the next one runs the script.
            for (int frame = 0; frame < 2 && Day(game) != 5; ++frame)
                Frame(game);
            EXPECT_EQ(Day(game), 5) << "the play goes on at once";
            EXPECT_EQ(game.GetScene().Play().advance.movieActive, 0);
        });
    }
}

// The movies that open and end the story may be skipped only once the player has seen them.
TEST_F(SceneMovieTest, TheStorysOwnMoviesAreSkippableOnlyOnceSeen) {
    const struct {
        const char* file;
        int seen;
        int skippable;
    } rows[] = {
        {"op.mpg", 0, 1},  {"prologueskip.mpg", 0, 0}, {"prologueskip.mpg", 1, 1},
        {"ED1.mpg", 0, 0}, {"ED1.mpg", 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.seen ? " seen" : " not seen"));
        const std::string seen = std::to_string(row.seen);
        folder.archives["dat.arc"]["variable.csv"] = ToBytes(
            "kind,name,value,min,max\r\nINT,f_day,1,0,9\r\nINT,g_prologueskip,0,0,1\r\n"
            "INT,g_endmovie1,0,0,1\r\n");
        WriteMovieFile(row.file, Bytes(600, 7));
        Script("<Mov g_prologueskip, " + seen + "><Mov g_endmovie1, " + seen + "><ImageMovieLoad " +
               row.file + "><Mov f_day, 5>text<KW>");
        Run([&](MovieGame& game) {
            WaitForTheMovie(game);
            ASSERT_TRUE(Listed(game));
            EXPECT_EQ(game.GetMovie().m_skippable, row.skippable);
            Click(500, 300);
            for (int frame = 0; frame < 3; ++frame)
                Frame(game);
            EXPECT_EQ(game.GetMovie().m_skipped, row.skippable);
            EXPECT_EQ(Day(game) == 5, row.skippable == 1);
        });
    }
}

// A click that answers the yes/no dialog is the dialog's: the movie under it is not skipped.
TEST_F(SceneMovieTest, AClickOnTheDialogOverAMovieIsNoSkip) {
    Script("<ImageMovieLoad op.mpg><Mov f_day, 5>text<KW>");
    fakes.Script().frameCount = 300;  // half a minute
    Run([&](MovieGame& game) {
        WaitForTheMovie(game);
        ASSERT_TRUE(Listed(game));
        game.RequestQuit(1);
        ASSERT_TRUE(screens_testing::RunUntilTheDialogAnswers(game));
        backend->window().PushMouseMove(580, 390);
        Frame(game);
        Click(580, 390);  // on "no"
        for (int frame = 0; frame < 30 && game.GetYesNo().m_shown; ++frame)
            Frame(game);
        ASSERT_EQ(game.GetYesNo().m_answer, CYesNoManager::kNo);
        Frame(game);
        EXPECT_EQ(game.GetMovie().m_skipped, 0);
        EXPECT_TRUE(Listed(game));
        EXPECT_EQ(Day(game), 1) << "the play still waits for the movie";
    });
}

// A start that fails, a name that is refused and movies that are off all leave the player
// finished: the scene that waits for the movie goes on.
TEST_F(SceneMovieTest, AMovieThatDoesNotPlayDoesNotHoldThePlay) {
    const struct {
        const char* name;
        const char* script;
        const char* movieIni;
        size_t boxes;
    } rows[] = {
        {"a missing file", "<ImageMovieLoad absent.mpg><Mov f_day, 5>text<KW>", "", 1},
        {"a name leaving the folder", "<ImageMovieLoad ..\\..\\op.mpg><Mov f_day, 5>text<KW>", "",
         0},
        {"movies off", "<ImageMovieLoad op.mpg><Mov f_day, 5>text<KW>", "off", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Script(row.script);
        folder.movieIni = row.movieIni;
        Run([&](MovieGame& game) {
            for (int frame = 0; frame < 5 && Day(game) != 5; ++frame)
                Frame(game);
            EXPECT_EQ(Day(game), 5);
            EXPECT_FALSE(Listed(game));
            EXPECT_EQ(game.GetScene().Play().advance.movieActive, 0);
        });
        EXPECT_EQ(backend->dialogs().Boxes().size(), row.boxes);
    }
}

// A looping movie lies under the slots; with movies off its still stands in for it, on the
// screen and in a save's thumbnail. ImageMovieStop takes movie and still away.
TEST_F(SceneMovieTest, ALoopingMovieLiesUnderTheSlotsAndItsStillStandsInWhenMoviesAreOff) {
    Script(
        "<ImageMovieLoad op.mpg, Loop, still.bmp><ImageLoad 1, face.bmp, 100, 100>one<KW>"
        "two<KW><ImageMovieStop><Mov f_day, 5>three<KW>");
    for (const bool moviesOn : {true, false}) {
        SCOPED_TRACE(moviesOn ? "movies on" : "movies off");
        folder.movieIni = moviesOn ? "" : "off";
        Run([&](MovieGame& game) {
            for (int frame = 0; frame < 5; ++frame)
                Frame(game);
            CDirectDrawSurface& back = Back(game);
            EXPECT_EQ(PixelAt(back, 110, 110), kFaceRed) << "the slot over the movie";
            if (moviesOn) {
                EXPECT_TRUE(IsFakeFrame(PixelAt(back, 512, 384)));
                EXPECT_EQ(PixelAt(back, 600, 100), 0u) << "black round the frame";
            } else {
                EXPECT_EQ(PixelAt(back, 512, 384), kStillGreen);
                EXPECT_EQ(PixelAt(back, 600, 100), kStillGreen);
            }
            EXPECT_EQ(Listed(game), moviesOn);

            CGameMain& scene = game.GetScene();
            ASSERT_EQ(scene.SaveGame("movie.sav"), 1);
            CDirectDrawSurface thumbnail;
            ASSERT_EQ(thumbnail.Create(160, 120, kSystemMemory), 0);
            ASSERT_EQ(scene.DrawSaveThumbnail("movie.sav", thumbnail, 0, 0, 160, 120), 1);
            EXPECT_EQ(PixelAt(thumbnail, 100, 20), moviesOn ? 0u : kStillGreen);
            EXPECT_EQ(PixelAt(thumbnail, 20, 20), kFaceRed);

            // The load brings the looping movie back, or its still when movies are off.
            game.GetMovie().Stop(0);
            ASSERT_EQ(scene.LoadGame("movie.sav"), 1);
            Frame(game);
            EXPECT_EQ(scene.Play().advance.movieActive, 1);
            EXPECT_EQ(Listed(game), moviesOn);
            if (moviesOn)
                EXPECT_TRUE(IsFakeFrame(PixelAt(back, 512, 384)));
            else
                EXPECT_EQ(PixelAt(back, 512, 384), kStillGreen);

            // From the frame of the stop on, neither movie nor still is shown.
            ASSERT_TRUE(AdvanceTo(game, 5));
            EXPECT_EQ(scene.Play().advance.movieActive, 0);
            EXPECT_FALSE(Listed(game));
            EXPECT_EQ(PixelAt(back, 512, 384), 0u);
            EXPECT_EQ(PixelAt(back, 110, 110), kFaceRed);
        });
    }
}

// The backlog paints the scene behind itself with the running frame, or with the still when the
// options' looping-movie switch is off and the player loops.
TEST_F(SceneMovieTest, TheBacklogShowsALoopingMoviesStillOnlyWhenTheSwitchIsOff) {
    Script("<ImageMovieLoad op.mpg, Loop, still.bmp>one<KW>");
    for (const int option : {1, 0}) {
        SCOPED_TRACE(option);
        Run([&](MovieGame& game) {
            WaitForTheMovie(game);
            Frame(game);
            CGameMain& scene = game.GetScene();
            scene.GetOptions().movieOption = option;
            MessageBuffer buffer;
            game.GetMessageText().Append(buffer, "line", message::kMaxGlyphs);
            scene.GetBacklog().Push(buffer, game.GetMessageText());
            EXPECT_EQ(scene.ShowsMovieStill(), option == 0);
            ASSERT_EQ(scene.Play().OpenBacklog(), 1);
            const uint32_t centre = PixelAt(game.GetHistory().m_backdrop, 512, 384);
            if (option == 0)
                EXPECT_EQ(centre, kStillGreen);
            else
                EXPECT_TRUE(IsFakeFrame(centre)) << std::hex << centre;
        });
    }
}

// A movie from its disguise, still playing in a loop when the play returns to the title, ends
// with the play and goes back into its disguise byte for byte.
TEST_F(SceneMovieTest, TheEndOfThePlayEndsItsLoopingMovieAndDisguisesTheFileAgain) {
    Script("<ImageMovieLoad op.bmp, Loop>one<KW>");
    Bytes restored(900);
    for (size_t i = 0; i < restored.size(); ++i)
        restored[i] = static_cast<uint8_t>(i * 5 + 3);
    std::fill(restored.end() - static_cast<long>(key.size()), restored.end(), 0);
    // The key in front, the movie's own head at the tail.
    Bytes disguised = key;
    disguised.insert(disguised.end(), restored.begin() + static_cast<long>(key.size()),
                     restored.end() - static_cast<long>(key.size()));
    disguised.insert(disguised.end(), restored.begin(),
                     restored.begin() + static_cast<long>(key.size()));
    WriteMovieFile("op_m.bmp", disguised);
    Run([&](MovieGame& game) {
        WaitForTheMovie(game);
        ASSERT_TRUE(Listed(game));
        Bytes bytes;
        ASSERT_TRUE(platform::ReadWholeFile(folder.game() / "movie" / "op_m.mpg", &bytes));
        EXPECT_EQ(bytes, restored);
        game.GetScene().ReturnToTitle();
        Frame(game);
        EXPECT_FALSE(Listed(game));
        EXPECT_EQ(game.GetMovie().m_loop, 0);
        EXPECT_TRUE(platform::FieldText(game.GetScene().Play().movie.path).empty());
        ASSERT_TRUE(platform::ReadWholeFile(folder.game() / "movie" / "op_m.bmp", &bytes));
        EXPECT_EQ(bytes, disguised);
        EXPECT_FALSE(fs::exists(folder.game() / "movie" / "op_m.mpg"));
    });
}

// The demo's own movie decoded for real and shown by the scene: its frames change on the
// screen, its sound reaches the mixer, and the play goes on at its end.
TEST_F(SceneMovieTest, TheDemoMoviePlaysInTheSceneToItsEnd) {
    const fs::path built = test_support::BinaryDir();
    Bytes demoKey;
    Bytes demoMovie;
    platform::ReadWholeFile(built / "demo-src" / "gra" / "鍵.bmp", &demoKey);
    platform::ReadWholeFile(built / "demo" / "movie" / "op_m.bmp", &demoMovie);
    if (demoKey.empty() || demoMovie.empty())
        GTEST_SKIP() << "the demo game is not built";
    folder.archives["gra.arc"][Sjis("鍵.bmp")] = demoKey;
    folder.movieIni = "mpg";
    WriteMovieFile("op_m.bmp", demoMovie);
    Script("<ImageMovieLoad op.bmp><Mov f_day, 5>text<KW>");
    platform::SetMovieOpener(nullptr);
    Run([&](MovieGame& game) {
        std::set<uint32_t> centres;
        int frames = 0;
        for (; Day(game) != 5 && frames < 600; ++frames) {
            Frame(game);
            centres.insert(PixelAt(Back(game), 512, 384));
        }
        EXPECT_LT(frames, 600);
        EXPECT_GE(frames, 55) << "two seconds at 30 frames a second";
        EXPECT_GE(centres.size(), 5u);
    });
    const std::vector<int16_t>& out = backend->audio().Output();
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](int16_t s) { return s > 2000; }), 1000);
    Bytes bytes;
    platform::ReadWholeFile(folder.game() / "movie" / "op_m.bmp", &bytes);
    EXPECT_EQ(bytes, demoMovie);
}

}  // namespace
