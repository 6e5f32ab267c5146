/*
 * Plays movies through CMovieDxShow inside a headless game and checks the files, flags and task
 * list it leaves behind. A disguised movie rests as op_m.bmp; a start restores its bytes under the
 * name op_m.mpg and the end turns it back, so the tests look at the folder both during and after
 * playback. Play writes the game folder and runs a test body inside a started game, where RunToEnd
 * steps frames until the player leaves the task list. All but the last test decode with fake
 * movies, whose script is set before the start it is meant for.
 */
#include "presentation/movie_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/file_source.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "scene/game_main.h"
#include "scene/save_data.h"
#include "screens/yes_no_dialog.h"
#include "tests/game/game_folder.h"
#include "tests/support/build_folder.h"
#include "tests/support/fake_movie.h"
#include "tools/demo_movie/movie_encoder.h"
#include "velmora_presentation/movie_texts.h"

namespace {

using game_testing::Bytes;
using game_testing::GameFolder;
using game_testing::Sjis;
using platform::testing::FakeMovies;
using platform::testing::FakeMovieScript;

constexpr char kDisguised[] = "movie\\op_m.bmp";

class TestGame : public CGameApp {
public:
    int Main() override {
        InitGame();
        body();
        return 0;
    }
    std::function<void()> body;
};

Bytes ReadBytes(const std::filesystem::path& path) {
    Bytes bytes;
    platform::ReadWholeFile(path, &bytes);
    return bytes;
}

class MoviePlayerTest : public testing::Test {
protected:
    // These only fill in the folder description; Play writes it to disk, so a test can still
    // change them before that.
    MoviePlayerTest() {
        folder.archives["gra.arc"][Sjis("鍵.bmp")] = key;
        folder.movieIni.clear();  // movies on, in the MPEG set
    }

    // Runs `body` inside a freshly started Game().
    void Play(const std::function<void()>& body) {
        // Written anew for each game, so changes a test makes to archives or movieIni count from
        // the next Play.
        folder.Write();
        const std::filesystem::path oldDir = std::filesystem::current_path();
        std::filesystem::current_path(folder.game());
        // An ASSERT in the body leaves only the lambda, so the cleanup below still runs. The flag
        // catches a game that ends without reaching the body, which would otherwise pass with
        // nothing checked.
        bool ran = false;
        game_ = std::make_unique<TestGame>();
        game_->body = [&] {
            ran = true;
            body();
        };
        RunGame(*game_);
        game_.reset();
        std::filesystem::current_path(oldDir);
        EXPECT_TRUE(ran);
    }
    TestGame& Game() { return *game_; }
    std::filesystem::path MovieFolder() const { return folder.game() / "movie"; }
    // A movie as the game ships it: its own bytes padded by the key's size after its end,
    // then disguised as op_m.bmp. Answers the disguised bytes.
    Bytes WriteDisguised() {
        // The pattern climbs by 7 modulo 256 (1, 8, 15 and so on), so shifted or exchanged bytes
        // show up in a comparison.
        Bytes movie(3000);
        for (size_t i = 0; i < movie.size(); ++i)
            movie[i] = static_cast<uint8_t>(i * 7 + 1);
        restored = movie;
        // restored is what the .mpg must hold during playback, so it keeps the zero padding: 3000
        // bytes plus the key's size.
        restored.resize(movie.size() + key.size(), 0);
        const Bytes disguised = demo_movie::DisguiseMovie(restored, key);
        WriteFile(MovieFolder() / "op_m.bmp", disguised);
        return disguised;
    }
    static void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
        std::filesystem::create_directories(path.parent_path());
        platform::WriteFileAtomic(path, bytes.data(), bytes.size());
    }
    CMovieDxShow& Movie() { return Game().GetMovie(); }
    // The decoder runs in real time, the game in virtual time: it gets a moment a frame.
    static void LetDecode() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    bool Listed() { return Game().GetTaskList().IsLinked(&Movie()); }
    // Game frames until the player leaves the list (at most `limit`); the frames run.
    int RunToEnd(int limit = 300) {
        // A result equal to limit means the frames ran out, so callers compare it with the limit
        // they passed.
        int frames = 0;
        while (Listed() && frames < limit) {
            LetDecode();
            Game().StepFrame();
            ++frames;
        }
        return frames;
    }

    // Members are built in this order, so the headless backend is in place before the fakes and
    // before a game starts.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Bytes key = game_testing::SolidBmp(8, 8, 10, 20, 30);
    Bytes restored;
    FakeMovies fakes{FakeMovieScript{}};
    std::unique_ptr<TestGame> game_;
};

TEST_F(MoviePlayerTest, ADisguisedMovieIsRestoredToPlayAndDisguisedAgainByteForByte) {
    const Bytes disguised = WriteDisguised();
    Play([&] {
        // The second round starts from the file the first one disguised, so a byte lost on the way
        // there and back would show.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(Movie().Play(kDisguised), 1);
            EXPECT_FALSE(std::filesystem::exists(MovieFolder() / "op_m.bmp"));
            EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.mpg"), restored);
            EXPECT_EQ(Movie().m_finished, 0);
            if (round == 1) {
                // A skip ends it as well as the end of the stream does.
                Movie().m_skippable = 1;
                EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0), 1);
            }
            const int frames = RunToEnd();
            EXPECT_LT(frames, 300);
            if (round == 0) {
                EXPECT_GE(frames, 25) << "the fake's second of frames";
            }
            EXPECT_EQ(Movie().m_finished, 1);
            EXPECT_EQ(Movie().m_skipped, round);
            EXPECT_EQ(Movie().m_wait.IsEnded(), 1);
            EXPECT_FALSE(std::filesystem::exists(MovieFolder() / "op_m.mpg"));
            EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.bmp"), disguised) << round;
        }
    });
}

TEST_F(MoviePlayerTest, AStopBetweenRewriteAndRenameIsRepairedAtTheNextPlay) {
    // In these rows the name of the file and its content disagree, so the name alone does not tell
    // which form the bytes are in; the player has to judge by the head of the file.
    struct Row {
        const char* name;
        const char* left;  // the file as the interrupted conversion left it
        bool keyHead;      // its head is the key (disguise rewrote) or the movie's (restore did)
    };
    const Row rows[] = {
        {"restore stopped before the rename", "op_m.bmp", false},
        {"disguise stopped before the rename", "op_m.mpg", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes disguised = WriteDisguised();
        std::filesystem::remove(MovieFolder() / "op_m.bmp");
        WriteFile(MovieFolder() / row.left, row.keyHead ? disguised : restored);
        Play([&] {
            ASSERT_EQ(Movie().Play(kDisguised), 1);
            EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.mpg"), restored);
            RunToEnd();
            EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.bmp"), disguised);
            EXPECT_FALSE(std::filesystem::exists(MovieFolder() / "op_m.mpg"));
        });
        std::filesystem::remove_all(MovieFolder());
    }
}

TEST_F(MoviePlayerTest, FilesTheDisguiseCannotHoldAreLeftAsTheyAre) {
    // A lone ".mpg" plays and stays; a ".bmp" shorter than twice the key, or any file while
    // the key picture is missing, is neither restored nor disguised.
    WriteFile(MovieFolder() / "solo.mpg", Bytes(500, 9));
    WriteFile(MovieFolder() / "tiny.bmp", Bytes(200, 8));
    Play([&] {
        // Asked for by the .bmp name while only the .mpg is there, the player takes the .mpg and
        // leaves it under that name at the end.
        ASSERT_EQ(Movie().Play("movie\\solo.bmp"), 1);
        RunToEnd();
        EXPECT_EQ(ReadBytes(MovieFolder() / "solo.mpg"), Bytes(500, 9));
        EXPECT_FALSE(std::filesystem::exists(MovieFolder() / "solo.bmp"));

        EXPECT_EQ(Movie().Play("movie\\tiny.bmp"), 0);
        EXPECT_EQ(ReadBytes(MovieFolder() / "tiny.bmp"), Bytes(200, 8));
    });
    folder.archives["gra.arc"].erase(Sjis("鍵.bmp"));
    backend.dialogs().Clear();
    Play([&] {
        ASSERT_EQ(Movie().Play("movie\\solo.mpg"), 1);
        RunToEnd();
        EXPECT_EQ(ReadBytes(MovieFolder() / "solo.mpg"), Bytes(500, 9));
        EXPECT_FALSE(std::filesystem::exists(MovieFolder() / "solo.bmp"));
    });
}

TEST_F(MoviePlayerTest, NamesOutsideTheMovieFolderOrTheRecordAreRefused) {
    WriteDisguised();
    // This file does exist, so the refusal of its path comes from the name and not from a failed
    // open.
    WriteFile(folder.game() / "save" / "a.mpg", Bytes(500, 1));
    const char* names[] = {
        "save\\a.mpg",
        "movie\\..\\save\\a.mpg",
        "movie\\sub\\a.mpg",
        "/etc/passwd",
        "movie\\a_name_much_longer_than_the_record.mpg",
        "op_m.bmp",
    };
    Play([&] {
        for (const char* name : names) {
            EXPECT_EQ(Movie().Play(name), 0) << name;
            // A refusal raises m_finished too, or a caller waiting for the movie would wait for
            // good.
            EXPECT_EQ(Movie().m_finished, 1) << name;
        }
        // The names are refused before the decoder is asked, and the refusal goes to the log
        // instead of a message box.
        EXPECT_EQ(fakes.Opens(), 0);
        EXPECT_TRUE(backend.dialogs().Boxes().empty());
    });
    EXPECT_NE(platform::testing::ReadText(folder.game() / "GameErrorLog.txt")
                  .find(movie_texts::kMovieNameRefused),
              std::string::npos);
}

TEST_F(MoviePlayerTest, TheStillOutlivesAStartAndMoviesOffAndGoesAtTheEnd) {
    WriteDisguised();
    folder.archives["gra.arc"]["still.bmp"] = game_testing::SolidBmp(4, 4, 1, 2, 3);
    Play([&] {
        // The backlog and a loaded game show the still of a movie that has started.
        Movie().LoadStill("still.bmp");
        // The still is loaded first and must live through the start; the end of the movie lets it
        // go.
        ASSERT_EQ(Movie().PlayEx(kDisguised, 0, nullptr), 1);
        EXPECT_NE(Movie().GetStillSurface().GetDDSurface(), nullptr);
        RunToEnd();
        EXPECT_EQ(Movie().GetStillSurface().GetDDSurface(), nullptr);

        // The setting changes while the game runs, and the next start must already see it. With
        // movies off no playback ends, so nothing drops the still and the file stays disguised.
        platform::testing::WriteText(folder.game() / "movie.ini", "off\r\n");
        Movie().LoadStill("still.bmp");
        EXPECT_EQ(Movie().PlayEx(kDisguised, 0, nullptr), 0);
        EXPECT_EQ(Movie().m_finished, 1);
        EXPECT_FALSE(Listed());
        EXPECT_NE(Movie().GetStillSurface().GetDDSurface(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(MovieFolder() / "op_m.bmp"));
    });
}

TEST_F(MoviePlayerTest, AClickWhileTheQuestionIsUpIsNeitherTakenNorASkip) {
    WriteDisguised();
    Play([&] {
        ASSERT_EQ(Movie().Play(kDisguised), 1);
        Movie().m_skippable = 1;
        // The question is put in the task list by hand; its being there is what makes the player
        // ignore the input.
        Game().GetTaskList().AddTask(&Game().GetYesNo(), CYesNoManager::kPriority);
        EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0), 0);
        EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_KEYUP, platform::VK_RETURN, 0), 0);
        Game().StepFrame();
        EXPECT_EQ(Movie().m_skipped, 0);
        EXPECT_EQ(Movie().m_finished, 0);
        EXPECT_TRUE(Listed());
        Game().GetTaskList().RemoveTask(&Game().GetYesNo());
        // Without the question, Enter skips; other keys and a looping movie do not.
        EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_KEYUP, 'A', 0), 0);
        Movie().m_loop = 1;
        EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0), 0);
        Movie().m_loop = 0;
        // The answer 1 says the message was taken; after the next frame the player is off the
        // list.
        EXPECT_EQ(Movie().WndProc(nullptr, platform::WM_KEYUP, platform::VK_RETURN, 0), 1);
        Game().StepFrame();
        EXPECT_EQ(Movie().m_skipped, 1);
        EXPECT_FALSE(Listed());
    });
}

TEST_F(MoviePlayerTest, AFailedStartReleasesTheWaiterAndLeavesTheFileDisguised) {
    const Bytes disguised = WriteDisguised();
    Play([&] {
        EXPECT_EQ(Movie().Play("movie\\absent_m.bmp"), 0);
        EXPECT_EQ(Movie().m_finished, 1);
        ASSERT_EQ(backend.dialogs().Boxes().size(), 1u);
        EXPECT_EQ(backend.dialogs().Boxes()[0].text, movie_texts::kMovieMissing);
        EXPECT_EQ(backend.dialogs().Boxes()[0].caption, "ERROR");

        // The file is there this time but the decoder refuses it. By the time Play has answered 0,
        // the disguised file must stand as it did before.
        fakes.Script().openError = platform::kMovieTooLarge;
        EXPECT_EQ(Movie().Play(kDisguised), 0);
        EXPECT_EQ(Movie().m_finished, 1);
        ASSERT_EQ(backend.dialogs().Boxes().size(), 2u);
        EXPECT_EQ(backend.dialogs().Boxes()[1].text, movie_texts::kMovieInitFailed);
        EXPECT_EQ(backend.dialogs().Boxes()[1].caption, "ERROR.DxShow");
        EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.bmp"), disguised);
        EXPECT_FALSE(Listed());
    });
}

TEST_F(MoviePlayerTest, ALoopingMovieStartsOverAndDamageEndsPlaybackWithOneLine) {
    WriteDisguised();
    // Three frames are over long before 100 steps, so a player still listed then has started over.
    fakes.Script().frameCount = 3;
    Play([&] {
        ASSERT_EQ(Movie().Play(kDisguised), 1);
        Movie().m_loop = 1;
        EXPECT_EQ(RunToEnd(100), 100) << "the loop goes on";
        Movie().Stop(0);
        EXPECT_EQ(Movie().m_loop, 0);

        // Damage at frame 2 of 10 must end playback even with the loop on, since starting over
        // would meet the same damage and log it again.
        fakes.Script().damagedAt = 2;
        fakes.Script().frameCount = 10;
        ASSERT_EQ(Movie().Play(kDisguised), 1);
        Movie().m_loop = 1;
        EXPECT_LT(RunToEnd(100), 100) << "a damaged loop stops";
    });
    const std::string log = platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
    // Found once, and not again from the next byte on, means exactly one line in the log.
    const size_t first = log.find(movie_texts::kMovieDamaged);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(movie_texts::kMovieDamaged, first + 1), std::string::npos);
}

// A save remembers a looping movie: its load plays it again behind its still; a save without
// one stops whatever plays, so no movie of the play left behind runs under the loaded one.
TEST_F(MoviePlayerTest, ALoadRestartsTheSavedLoopingMovieWithItsStillAndStopsAnyOther) {
    WriteDisguised();
    folder.archives["gra.arc"]["still.bmp"] = game_testing::SolidBmp(4, 4, 1, 2, 3);
    Play([&] {
        CGameMain& scene = Game().GetScene();
        scene.StartPlay({}, {});
        // The scene may enter the task list some frames after StartPlay; the bound of 100 keeps a
        // failed start from hanging the test.
        for (int frame = 0; frame < 100 && !Game().GetTaskList().IsLinked(&scene); ++frame)
            Game().StepFrame();
        // A real save is captured and only its movie part is changed, so both files otherwise
        // describe the same play.
        save_data::SaveRecord record = scene.Play().CaptureSave();
        record.movie.loop = 1;
        platform::CopyBounded(record.movie.path, kDisguised);
        platform::CopyBounded(record.movie.still, "still.bmp");
        ASSERT_TRUE(
            game::WritePlayerFile(folder.game(), "save", "looping.sav", save_data::Write(record)));
        // An empty MovieRecord turns the second save into the same play without a movie.
        record.movie = MovieRecord{};
        ASSERT_TRUE(
            game::WritePlayerFile(folder.game(), "save", "none.sav", save_data::Write(record)));

        ASSERT_EQ(scene.LoadGame("looping.sav"), 1);
        EXPECT_TRUE(Listed());
        EXPECT_EQ(Movie().m_loop, 1);
        EXPECT_EQ(scene.Play().advance.movieActive, 1);
        EXPECT_NE(Movie().GetStillSurface().GetDDSurface(), nullptr);
        EXPECT_EQ(RunToEnd(60), 60) << "it loops";

        ASSERT_EQ(scene.LoadGame("none.sav"), 1);
        Game().StepFrame();
        EXPECT_FALSE(Listed());
        EXPECT_EQ(scene.Play().advance.movieActive, 0);
        EXPECT_TRUE(platform::FieldText(scene.Play().movie.path).empty());
    });
}

TEST_F(MoviePlayerTest, StopThenLoadInOnePhasePlaysTheNewMovie) {
    WriteDisguised();
    Play([&] {
        ASSERT_EQ(Movie().PlayEx(kDisguised, 0, nullptr), 1);
        Game().StepFrame();
        // As <ImageMovieStop> then <ImageMovieLoad> within one phase of the scene.
        Movie().Stop(0);
        ASSERT_EQ(Movie().PlayEx(kDisguised, 0, nullptr), 1);
        // The sweep comes after the new start, so a removal left over from Stop must not take the
        // restarted player with it.
        Game().GetTaskList().SweepKilled();  // the end of that phase
        EXPECT_TRUE(Listed());
        Game().StepFrame();
        EXPECT_TRUE(Listed());
        EXPECT_EQ(Movie().m_finished, 0);
        EXPECT_EQ(Movie().m_wait.IsEnded(), 0);
        EXPECT_LT(RunToEnd(), 300);
        EXPECT_EQ(Movie().m_finished, 1);
    });
}

TEST_F(MoviePlayerTest, FramesAreCentredOnBlackAndClippedToBothSurfaces) {
    WriteDisguised();
    Play([&] {
        CDirectDrawSurface target;
        EXPECT_EQ(Movie().BlitFrame(&target, 0, 0, 1024, 768, 0, 0), 0) << "no pixels, no frame";
        // The target was not created before this call: PlayEx makes it at canvas size.
        ASSERT_EQ(Movie().PlayEx(kDisguised, 1, &target), 1);
        ASSERT_EQ(target.GetWidth(), 1024);
        Movie().Update();
        // The fake's 16 x 8 first frame (every byte 1) in the middle of the canvas, black round.
        const auto pixel = [&](CDirectDrawSurface& s, int x, int y) {
            uint32_t v = 0;
            std::memcpy(&v, s.Lock() + y * s.GetPitch() + x * 4, 4);
            s.Unlock();
            return v & 0xFFFFFF;
        };
        // (1024 - 16) / 2 = 504 and (768 - 8) / 2 = 380, so the frame covers 504 to 519 across and
        // 380 to 387 down. The two black points lie one pixel outside it.
        EXPECT_EQ(pixel(target, 504, 380), 0x010101u);
        EXPECT_EQ(pixel(target, 519, 387), 0x010101u);
        EXPECT_EQ(pixel(target, 503, 380), 0u);
        EXPECT_EQ(pixel(target, 520, 388), 0u);
        // A small surface takes the part asked for; nothing is written beyond it.
        CDirectDrawSurface small;
        ASSERT_EQ(small.Create(8, 8, kSystemMemory), 0);
        small.FillRect(0, 0, 8, 8, 255, 255, 255);
        // Canvas point (500, 378) falls on (-2, 4), so two columns are cut on the left and (0, 4)
        // shows canvas (502, 378). The size of 1024 x 768 reaches far beyond the 8 x 8 surface and
        // is cut as well. The white fill tells untouched pixels from the black that is written.
        EXPECT_EQ(Movie().BlitFrame(&small, -2, 4, 1024, 768, 500, 378), 1);
        EXPECT_EQ(pixel(small, 0, 3), 0xFFFFFFu) << "above the blit";
        EXPECT_EQ(pixel(small, 0, 4), 0u) << "canvas (502, 378) is black";
        EXPECT_EQ(pixel(small, 2, 6), 0x010101u) << "canvas (504, 380) is the frame";
    });
}

TEST_F(MoviePlayerTest, ADecoderThatFallsBehindNeverHoldsTheGame) {
    WriteDisguised();
    fakes.Script().frameCount = 1000;
    // The gate holds the decoder at frame 1 until Open is called, so the game steps run with no
    // new pictures coming.
    fakes.Script().gate = std::make_shared<platform::testing::MovieGate>();
    fakes.Script().gateAt = 1;
    Play([&] {
        ASSERT_EQ(Movie().Play(kDisguised), 1);
        const uint64_t before = Game().GetFrameCount();
        for (int i = 0; i < 300; ++i)
            Game().StepFrame();
        EXPECT_EQ(Game().GetFrameCount() - before, 300u);
        EXPECT_TRUE(Listed());
        // Opened before Stop, so the decoder is no longer held at the gate when the player shuts
        // down.
        fakes.Script().gate->Open();
        Movie().Stop(0);
    });
}

// The demo game's own movie, decoded for real: it plays to its end in the headless game, its
// frames change on the screen and its sound reaches the mixer.
TEST_F(MoviePlayerTest, TheDemoMoviePlaysToItsEnd) {
    const std::filesystem::path built = test_support::BinaryDir();
    // Key and movie come from the same build, since the disguise can only be undone with the key
    // it was made with.
    const Bytes demoKey = ReadBytes(built / "demo-src" / "gra" / "鍵.bmp");
    const Bytes demoMovie = ReadBytes(built / "demo" / "movie" / "op_m.bmp");
    ASSERT_FALSE(demoKey.empty());
    ASSERT_FALSE(demoMovie.empty());
    folder.archives["gra.arc"][Sjis("鍵.bmp")] = demoKey;
    WriteFile(MovieFolder() / "op_m.bmp", demoMovie);
    // Takes the fakes out so that the real decoder is used; this has to come before the movie is
    // started.
    platform::SetMovieOpener(nullptr);
    Play([&] {
        ASSERT_EQ(Movie().Play(kDisguised), 1);
        EXPECT_EQ(Movie().GetStream().GetWidth(), 320);
        std::set<uint32_t> centres;
        CDirectDrawSurface* back = Game().GetDraw().GetSecondarySurface();
        int frames = 0;
        while (Listed() && frames < 600) {
            LetDecode();
            Game().StepFrame();
            uint32_t v = 0;
            // (512, 384) is the middle of the 1024 x 768 canvas, so the point lies within the
            // centred movie.
            std::memcpy(&v, back->Lock() + 384 * back->GetPitch() + 512 * 4, 4);
            back->Unlock();
            centres.insert(v & 0xFFFFFF);
            ++frames;
        }
        EXPECT_LT(frames, 600);
        EXPECT_GE(frames, 55) << "two seconds at 30 frames a second";
        // Five different colours at one point mean that the picture moved; a frozen first frame
        // could not give that many.
        EXPECT_GE(centres.size(), 5u);
    });
    const std::vector<int16_t>& out = backend.audio().Output();
    // Counting loud samples instead of non-zero ones keeps near-silence from passing as sound.
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](int16_t s) { return s > 2000; }), 1000);
    EXPECT_EQ(ReadBytes(MovieFolder() / "op_m.bmp"), demoMovie);
}

}  // namespace
