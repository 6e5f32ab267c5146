// The music mode: an entry's music played, stopped and played again, the buttons, a movie
// entry that holds the screen open until it ends, a name with a folder, and a script entry's
// replay and return.

#include "screens/music_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "presentation/movie_player.h"
#include "scene/game_main.h"
#include "scene/sound_process.h"
#include "tests/screens/extras_fixture.h"
#include "tests/support/fake_movie.h"
#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace {

using namespace extras_testing;
using game_testing::Picture;
using platform::testing::FakeMovies;
using platform::testing::FakeMovieScript;

constexpr int kEntryX = 100;
// Entry rows are 30 apart and 28 high, so two pixels lie between neighbours; the last of the 17
// ends at 558, well above the buttons at 700.
int EntryY(int entry) {
    return 50 + 30 * entry;
}

class MusicModeTest : public ExtrasTest {
protected:
    MusicModeTest() {
        folder.movieIni.clear();  // movies on
        auto& gra = folder.archives["gra.arc"];
        gra["bgm_BG.bmp"] = Picture(1024, 768, 0, 0, 64);
        gra["bgm_chip.bmp"] = Picture(512, 768, 200, 200, 0, 255);
        // The leading 22 is the number of rows that follow the header: four buttons, the close row
        // and 17 entries. Adding or dropping a row means changing it too.
        std::string layout = "22,music\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\n";
        const char* buttons[] = {"play", "stop", "pause", "loop"};
        for (int n = 0; n < 4; ++n)
            layout +=
                std::string(buttons[n]) + ",0," + std::to_string(500 + 80 * n) + ",700,60,40\n";
        layout += "close,0,900,20,60,40,0,0,0,40,0,80,0,120\n";
        // The clicks rely on these coordinates. Entry 3, for example, covers y 140 to 168, and
        // ClickEntry hits it at (110, 145).
        for (int entry = 0; entry < 17; ++entry)
            layout += "entry,0," + std::to_string(kEntryX) + "," + std::to_string(EntryY(entry)) +
                      ",300,28,100,0,100,28,100,56,100,84\n";
        folder.archives["system.arc"]["system6-3.lib"] = game_testing::LayoutTable(layout);
        // The tests count entries from 0, so the line numbered 4 is entry 3. Each of these five
        // leads to a different outcome: a sound, a movie, a script, a name that leaves the movie
        // folder and a name with no extension.
        std::string list =
            "list\r\nno,file\r\n1,song.ogg\r\n2,op.mpg\r\n3,replay.txt\r\n"
            "4,..\\op.mpg\r\n5,noextension\r\n";
        // The list runs to 40, past the 30 entries that are read, so that entry 29, "more30.ogg",
        // can be checked as the last one.
        for (int n = 6; n <= 40; ++n)
            list += std::to_string(n) + ",more" + std::to_string(n) + ".ogg\r\n";
        folder.archives["dat.arc"][Sjis("サウンドリスト.csv")] = ToBytes(list);
        folder.archives["snd.arc"]["song.ogg"] =
            demo_sounds::EncodeOgg(demo_sounds::Tone(22050, 1, 440, 3000, 0.3), 0.2f);
        // The fake stream plays whatever file it is given; the one outside the folder is there
        // to be found if a name of the list could reach it.
        const Bytes movie(4000, 7);
        std::filesystem::create_directories(folder.game() / "movie");
        platform::WriteFileAtomic(folder.game() / "movie" / "op.mpg", movie.data(), movie.size());
        platform::WriteFileAtomic(folder.game() / "op.mpg", movie.data(), movie.size());
    }

    // Returns only once the mode has reached its running state, so a test can click straight
    // afterwards; false means that it refused to open or never got there.
    static bool OpenMusic(ExtrasGame& game) {
        if (game.GetModeSound().Open(nullptr, nullptr) != 1)
            return false;
        return RunUntilRunning(game, game.GetModeSound(), CModeSound::kRun);
    }
    void ClickEntry(ExtrasGame& game, int entry) { ClickAt(game, kEntryX + 10, EntryY(entry) + 5); }
    // Music is looked for on system channel 1, the same channel whose loop flag the first test
    // reads.
    static bool MusicPlays(ExtrasGame& game) {
        return game.GetScene().IsSystemSoundPlaying(1) != 0;
    }
    static bool MovieRuns(ExtrasGame& game) {
        return game.GetTaskList().IsLinked(&game.GetMovie());
    }

    FakeMovies fakes{FakeMovieScript{}};
};

TEST_F(MusicModeTest, AnEntryPlaysAClickOnThePlayingEntryStopsItAndTheNextPlaysItAgain) {
    Run([&](ExtrasGame& game) {
        // A failed ASSERT leaves only this lambda, so control still goes back to Run. OpenMusic
        // therefore returns a bool for the test to assert on, instead of asserting itself.
        ASSERT_TRUE(OpenMusic(game));
        CModeSound& music = game.GetModeSound();
        EXPECT_EQ(music.Entry(29).file, "more30.ogg") << "30 entries are read";
        EXPECT_EQ(music.Entry(29).used, 1);
        ClickAt(game, 510, 710);
        EXPECT_FALSE(MusicPlays(game)) << "play with nothing selected does nothing";

        ClickEntry(game, 0);
        EXPECT_EQ(music.m_selected, 0);
        EXPECT_TRUE(MusicPlays(game));
        ClickEntry(game, 0);
        EXPECT_FALSE(MusicPlays(game)) << "the playing entry stops";
        ClickEntry(game, 0);
        EXPECT_TRUE(MusicPlays(game)) << "and plays again";
        ClickAt(game, 590, 710);
        EXPECT_FALSE(MusicPlays(game)) << "the stop button";
        ClickAt(game, 510, 710);
        EXPECT_TRUE(MusicPlays(game)) << "the play button plays the selected entry";

        // The loop button is the fourth, at 500 + 80 * 3 = 740, so x 750 falls inside it. The
        // switch affects only music started later, which the next checks show.
        ClickAt(game, 750, 710);
        EXPECT_EQ(music.m_loop, 0) << "the loop button switches";
        CSoundProcess& channel = *game.GetScene().GetSystemChannel(1);
        EXPECT_EQ(channel.IsLooping(), 1) << "the music playing keeps its loop";
        // Two clicks are needed: the first stops the music that still loops, the second starts it
        // again with the loop now off.
        ClickEntry(game, 0);
        ClickEntry(game, 0);
        EXPECT_TRUE(MusicPlays(game));
        EXPECT_EQ(channel.IsLooping(), 0) << "the next one started plays once";
        // The selection moves to entry 4, while the music heard is still that of entry 0.
        ClickEntry(game, 4);
        EXPECT_EQ(music.m_selected, 4);
        EXPECT_TRUE(MusicPlays(game)) << "a name without an extension plays nothing";

        ClickAt(game, 920, 30);
        EXPECT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&music); }));
        EXPECT_FALSE(MusicPlays(game)) << "closing stops the music";
        EXPECT_EQ(game.titleStarts, std::vector<int>{1});
    });
}

TEST_F(MusicModeTest, WhileAMoviePlaysNeitherTheCloseRowNorTheRightButtonCloses) {
    Run([&](ExtrasGame& game) {
        ASSERT_TRUE(OpenMusic(game));
        CModeSound& music = game.GetModeSound();
        // This entry comes first so that the count of opens is still 0 here; the single open
        // counted later then belongs to entry 1 alone.
        ClickEntry(game, 3);
        EXPECT_FALSE(MovieRuns(game)) << "a name with a folder is not played";
        EXPECT_EQ(fakes.Opens(), 0);

        ClickEntry(game, 1);
        ASSERT_TRUE(MovieRuns(game));
        EXPECT_EQ(fakes.Opens(), 1);
        ClickAt(game, 920, 30);
        EXPECT_EQ(music.m_state, CModeSound::kRun) << "the close row waits for the movie";
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 10, 10);
        game.StepFrame();
        EXPECT_EQ(music.m_state, CModeSound::kRun);
        // The sleep makes every check take at least a millisecond of real time, so the wait for
        // the movie's end doesn't depend only on how fast frames can be stepped.
        EXPECT_TRUE(RunUntil(
            game,
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return !MovieRuns(game);
            },
            400));
        // The same click that was ignored during the movie now closes the mode, so the movie was
        // what held it open.
        ClickAt(game, 920, 30);
        EXPECT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&music); }));
        EXPECT_EQ(game.titleStarts, std::vector<int>{1});
    });
}

TEST_F(MusicModeTest, AScriptEntryReplaysAndTheReturnOpensTheMusicModeAgain) {
    Run([&](ExtrasGame& game) {
        ASSERT_TRUE(OpenMusic(game));
        CModeSound& music = game.GetModeSound();
        ClickEntry(game, 2);
        CGameMain& scene = game.GetScene();
        // The extras mode is already set right after the click, while the scene may take up to 100
        // more frames to be linked.
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kMusicMode);
        EXPECT_TRUE(RunUntilLinked(game, scene, 100));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&music));
        // In music mode this return leads back to the list with nothing selected, and no title
        // start is recorded.
        scene.ReturnToTitle();
        EXPECT_TRUE(RunUntilRunning(game, music, CModeSound::kRun));
        EXPECT_EQ(music.m_selected, -1);
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kNormalPlay);
        EXPECT_TRUE(game.titleStarts.empty());
    });
}

}  // namespace
