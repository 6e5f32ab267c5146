#include "screens/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/byte_io.h"
#include "engine/direct_draw_manager.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "presentation/movie_player.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/game/memory_pictures.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"
#include "tests/support/fake_movie.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;
using game_testing::PixelOf;
using game_testing::Rgb8;

// The test's layout: row r is a 100 x 20 button at (10, 30 r), left of every box and slider.
constexpr int kRowX = 10;
// Rows count from 1. Buttons are 20 high and start 30 apart, so they never overlap, and they end
// at x 109, well before the first box at x 214.
constexpr int RowY(int row) {
    return 30 * row;
}

// The chip sheet: the four looks of every row, the boxes, the bars and the preview's frame in
// colours of their own.
constexpr Rgb8 kNormal{100, 100, 100};
constexpr Rgb8 kHover{250, 250, 0};
constexpr Rgb8 kPressed{0, 250, 250};
constexpr Rgb8 kEmptyBox{0, 0, 200};
constexpr Rgb8 kFilledBox{200, 0, 0};
constexpr Rgb8 kEmptyBar{40, 40, 40};
constexpr Rgb8 kFilledBar{0, 200, 0};

// The rectangles here have to agree with the source positions in LayoutLines and with the places
// the screen itself copies boxes and bars from. The four looks lie below each other in steps of
// 20, so y 25 gives 25 / 20 = 1, the hover look. Everything else is white, which no check expects,
// so a copy from the wrong place shows up.
Rgb8 SheetColour(int x, int y) {
    if (x >= 400 && x < 500 && y < 80) {
        const Rgb8 looks[] = {kNormal, kHover, kPressed, {0, 0, 0}};
        return looks[y / 20];
    }
    if (x >= 528 && x < 552 && y < 48)
        return y < 24 ? kEmptyBox : kFilledBox;
    if (x < 324 && y >= 504 && y < 536)
        return y < 520 ? kEmptyBar : kFilledBar;
    return {255, 255, 255};
}

// The sheet is just large enough for the rectangles of SheetColour, which reach x 552 and y 536.
// Pixels are stored blue first, and the alpha plane is fully opaque so that the colours reach the
// screen unblended.
game_testing::Bytes ChipSheet() {
    constexpr int kW = 560, kH = 540;
    std::vector<uint8_t> bgr(static_cast<size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgb8 c = SheetColour(x, y);
            uint8_t* p = &bgr[(static_cast<size_t>(y) * kW + x) * 3];
            p[0] = static_cast<uint8_t>(c.b);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.r);
        }
    }
    std::vector<uint8_t> alpha(static_cast<size_t>(kW) * kH, 255);
    return EncodeBmp(BmpVariant::k32, kW, kH, bgr.data(), kW * 3, alpha.data(), kW);
}

// Two heading lines come first, the row count and the column names, then one line a row. Row 3,
// for example, becomes "row3,0,10,90,100,20,400,0,400,20,400,40,400,60": its place and size, then
// the corners of its four looks on the chip sheet.
std::string LayoutLines() {
    std::string text = "21,rows\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\n";
    for (int row = 1; row <= CConfig::kRowCount; ++row)
        text += "row" + std::to_string(row) + ",0," + std::to_string(kRowX) + "," +
                std::to_string(RowY(row)) + ",100,20,400,0,400,20,400,40,400,60\n";
    return text;
}

// The options block of "sys\option.dat": behind the two counts and their records.
OptionBlock ReadStoredOptions(const fs::path& file) {
    const std::string text = platform::testing::ReadText(file);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ByteReader in(bytes);
    int32_t ints = 0, strings = 0;
    OptionBlock options;
    // A value no test stores, so that a missing or short file fails the comparison instead of
    // passing on a default.
    options.messageSpeed = -1;
    // The records vary in number, so the distance to skip comes from the counts: two of the first
    // kind and one of the second make 2 x 48 + 292 = 388 bytes. The counts must be read in this
    // order before anything is skipped.
    if (in.ReadI32(ints) && in.ReadI32(strings) &&
        in.Skip(static_cast<size_t>(ints) * 48 + static_cast<size_t>(strings) * 292))
        options.Read(in);
    return options;
}

using screens_testing::TitleLike;

// Records each request for the title instead of starting one, so a test can check both that the
// title was asked for and with which argument.
class TestGame : public screens_testing::ScreenGame {
public:
    void StartTitle(int intro) override { titleStarts.push_back(intro); }
    std::vector<int> titleStarts;
};

class ConfigTest : public testing::Test {
protected:
    ConfigTest() : backend_(platform::headless::InstallHeadless()) {
        folder_.archives["system.arc"]["system3-1.lib"] = game_testing::LayoutTable(LayoutLines());
        folder_.archives["gra.arc"]["SETTINGS_chip.bmp"] = ChipSheet();
        // The preview is made from this picture. Its own colour and its alpha of 127 differ from
        // what the slider test expects at (160, 10), so that test proves the options were applied.
        folder_.archives["gra.arc"]["subwindow_chip.bmp"] =
            game_testing::Picture(324, 80, 255, 0, 255, 127);
        folder_.Write();
    }
    // The draw manager is reached through a global function and not owned by the fixture, so it is
    // initialised again here after tests that switched the display.
    ~ConfigTest() override { GetDirectDrawManager().Init(0, 1); }

    // The game finds its files relative to the current directory, so the run takes place inside
    // the test's folder. A failed ASSERT returns from the body's lambda alone, so the old
    // directory is still restored afterwards.
    void Run(std::function<void()> body) {
        game_.body = std::move(body);
        const fs::path oldDir = fs::current_path();
        fs::current_path(folder_.game());
        RunGame(game_);
        fs::current_path(oldDir);
    }

    CConfig& Config() { return game_.GetConfig(); }
    OptionBlock& Options() { return game_.GetScene().GetOptions(); }
    CDirectDrawSurface& Back() { return *game_.GetDraw().GetSecondarySurface(); }
    fs::path OptionFile() const { return folder_.game() / "sys" / "option.dat"; }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            game_.StepFrame();
    }
    // Runs frames until `done` holds; false when it did not within two seconds of game time.
    bool RunUntil(const std::function<bool()>& done) {
        const uint32_t start = backend_.clock().NowMs();
        // The condition is tested before the first step, so no frame runs when it already holds.
        // The wait also ends with false when StepFrame reports that the game is over.
        while (!done()) {
            if (backend_.clock().NowMs() - start > 2000 || !game_.StepFrame())
                return false;
        }
        return true;
    }
    // Opens the settings over the title-like screen and waits for the fade in to end.
    bool OpenFromTitle() {
        if (Config().Open(&title_, CScreenTask::CallbackOf(&TitleLike::OnDone)) != 1)
            return false;
        return FadedIn();
    }
    // The first frame starts the fade in, which takes the screen out of the run until it ends.
    bool FadedIn() {
        Frames(1);
        return RunUntil([&] { return Config().IsOpen(); });
    }
    // A left click at (x, y), acted on by the frame that takes the release.
    void Click(int x, int y) {
        // The wide layout shows the picture right of a bar.
        CDraw& draw = game_.GetDraw();
        if (draw.IsWideActive())
            x += draw.GetWideOffsetX();
        // Coordinates are shifted above, so callers give positions in the picture whatever the
        // display mode. Move, press and release each get a frame of their own, because the game
        // takes one window message a frame.
        auto& window = backend_.window();
        window.PushMouseMove(x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONUP, x, y);
        Frames(1);
    }
    // Aims at the middle of the row's 100 x 20 button: row 4 is clicked at (60, 130).
    void ClickRow(int row) { Click(kRowX + 50, RowY(row) + 10); }
    void RightClick() {
        backend_.window().PushMouseButton(platform::WM_RBUTTONDOWN, 900, 20);
        Frames(1);
        backend_.window().PushMouseButton(platform::WM_RBUTTONUP, 900, 20);
        Frames(1);
    }
    bool Closed() {
        // IsOpen is also false while the screen fades in, so the state is asked as well to be sure
        // that it is closing.
        return RunUntil(
            [&] { return !Config().IsOpen() && Config().m_state == CConfig::kFinishing; });
    }
    // The look box k of the box row at (x, y) shows.
    Rgb8 Box(int x, int y, int k) { return PixelOf(Back(), x + 29 * (k - 1) + 12, y + 12); }

    // Members are built in the order they are declared, so the headless backend is installed
    // before the game is constructed.
    platform::headless::HeadlessBackend& backend_;
    GameFolder folder_;
    TestGame game_;
    TitleLike title_;
};

TEST_F(ConfigTest, TheFirstBoxStoresSilenceButShowsOneBoxUntilTheScreenOpensAgain) {
    Run([&] {
        ASSERT_TRUE(OpenFromTitle());
        // Boxes are 29 pixels apart and 24 wide, so box k starts at x 214 + 29 (k - 1); the extra
        // 5 lands inside the box.
        Click(214 + 5, 502 + 5);  // the music row's first box
        EXPECT_EQ(Options().bgmVolume, 0) << "stored as silence";
        EXPECT_EQ(Config().m_work.bgmVolume, 1);
        Frames(1);
        EXPECT_EQ(Box(214, 502, 1), kFilledBox);
        EXPECT_EQ(Box(214, 502, 2), kEmptyBox);

        RightClick();
        ASSERT_TRUE(Closed());
        ASSERT_TRUE(OpenFromTitle());
        Frames(1);
        // Opening copies the options again, so the 1 that the click left in the working copy is
        // replaced by the stored 0.
        EXPECT_EQ(Config().m_work.bgmVolume, 0);
        EXPECT_EQ(Box(214, 502, 1), kEmptyBox) << "reopened, the row shows no box";
    });
}

TEST_F(ConfigTest, RadioRowsBoxesAndSlidersSetTheirFields) {
    Run([&] {
        ASSERT_TRUE(OpenFromTitle());
        const OptionBlock& o = Options();
        const struct {
            int row;
            std::function<int()> field;
            int value;
        } rows[] = {
            {1, [&] { return o.skipUnread; }, 1},
            {2, [&] { return o.skipUnread; }, 0},
            {4, [&] { return o.stopSkipAtChoices; }, 1},
            {3, [&] { return o.stopSkipAtChoices; }, 0},
            {8, [&] { return o.effectsOff; }, 1},
            {10, [&] { return o.setting124; }, 0},
            {14, [&] { return o.voicesOff; }, 1},
            {17, [&] { return o.rightClickAction; }, 2},
            {15, [&] { return o.rightClickAction; }, 0},
            {12, [&] { return o.confirmations; }, 0},
        };
        // The order of the table matters: a field is moved to one value and then back by another
        // row, as with rows 1 and 2, so a row that does nothing cannot pass on a value that was
        // already there.
        for (const auto& r : rows) {
            ClickRow(r.row);
            EXPECT_EQ(r.field(), r.value) << "row " << r.row;
        }
        // The selected row of a group shows its hover look, the others their normal one.
        backend_.window().PushMouseMove(900, 20);
        // With the mouse away from the rows, a hover look can come only from the selection, which
        // row 15 took over from row 17 above.
        Frames(2);
        EXPECT_EQ(PixelOf(Back(), kRowX + 5, RowY(15) + 5), kHover);
        EXPECT_EQ(PixelOf(Back(), kRowX + 5, RowY(16) + 5), kNormal);

        // The first box row sets both auto speeds; the message speed row its own.
        Click(214 + 29 * 3 + 5, 122 + 5);
        EXPECT_EQ(o.autoSpeed, 4);
        EXPECT_EQ(o.autoSpeedWithVoice, 4);
        // This is the last pixel of the tenth box, 23 in from its corner in both directions, and
        // it must still count as the box.
        Click(214 + 29 * 9 + 23, 401 + 23);
        EXPECT_EQ(o.messageSpeed, 10);
        Click(697 + 29 * 4 + 5, 241 + 5);
        EXPECT_EQ(o.voiceVolumes[3], 5);
        // A muted row keeps its value and still shows it.
        Config().m_work.seMute = 1;
        // On a live row this click would store silence, as on the music row; here the volume has
        // to stay at 8.
        Click(214 + 5, 544 + 5);
        EXPECT_EQ(o.seVolume, 8);
        Frames(1);
        EXPECT_EQ(Box(214, 544, 8), kFilledBox);
        EXPECT_EQ(Box(214, 544, 9), kEmptyBox);

        // A slider's 324 columns give 0 to 255; its bar grows with the byte.
        const struct {
            int x, y;
            int byte;
        } sliders[] = {{650, 687, 0}, {650 + 323, 687, 255}, {650 + 100, 687, 78}};
        // The bytes agree with offset x 255 / 323 rounded down: column 100 gives 78 and column 323
        // gives 255. The last entry also leaves the opacity at 78, which the preview check further
        // down relies on.
        for (const auto& s : sliders) {
            Click(s.x, s.y + 8);
            EXPECT_EQ(o.windowOpacity, s.byte) << s.x;
        }
        Click(650 + 200, 592 + 3);
        EXPECT_EQ(o.windowColor[0], 157);
        Frames(1);
        EXPECT_EQ(PixelOf(Back(), 650 + 198, 592 + 8), kFilledBar);
        // 157 x 1.27 + 1 is 200.39, so 200 columns are filled, 0 to 199, and column 200 is the
        // first empty one.
        EXPECT_EQ(PixelOf(Back(), 650 + 200, 592 + 8), kEmptyBar) << "157 x 1.27 + 1 columns";
        // The preview's window takes the new colour at once.
        EXPECT_EQ(PixelOf(Config().m_preview, 160, 10).r, 157);
        EXPECT_EQ(Config().m_preview.GetAlphaPlane()->GetRow(10)[160], 78)
            << "the window's opacity where the picture marks it";
        Click(650 + 40, 497 + 15);
        EXPECT_EQ(o.readTextColor[0], 31);
        EXPECT_EQ(o.readTextColor[1], 0) << "other sliders keep their bytes";
        EXPECT_EQ(o.readTextColor[2], 160);
    });
}

TEST_F(ConfigTest, EveryClickWritesTheCopyBackAndTheDisplayRowsFollowTheDisplay) {
    Run([&] {
        ASSERT_TRUE(OpenFromTitle());
        CDraw& draw = game_.GetDraw();
        // Changed behind the screen's back: the working copy still holds 8, and a click that hits
        // no control must write the whole copy over this 2.
        Options().messageSpeed = 2;
        Click(1000, 760);  // outside every control
        EXPECT_EQ(Options().messageSpeed, 8);

        ClickRow(CConfig::kRowWide);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_EQ(draw.IsWideActive(), 1);
        EXPECT_EQ(Options().windowed, 0);
        EXPECT_EQ(Options().wide, 1);
        ClickRow(CConfig::kRowFullScreen);
        EXPECT_EQ(draw.IsWideActive(), 0);
        EXPECT_EQ(draw.IsFullScreen(), 1);

        // The display switched outside the screen is what the rows show from the next frame,
        // and the next click writes it.
        game_.SetDisplayMode(0, 0);
        Frames(1);
        EXPECT_EQ(Config().m_work.windowed, 1);
        backend_.window().PushMouseMove(900, 20);
        Frames(1);
        EXPECT_EQ(PixelOf(Back(), kRowX + 5, RowY(CConfig::kRowWindow) + 5), kHover);
        EXPECT_EQ(PixelOf(Back(), kRowX + 5, RowY(CConfig::kRowFullScreen) + 5), kNormal);
        // Full screen and wide, again switched from outside. The working copy has to follow before
        // the next click, or writing it back would return the display to a window.
        game_.SetDisplayMode(1, 1);
        Frames(1);
        EXPECT_EQ(Config().m_work.windowed, 0);
        EXPECT_EQ(PixelOf(Back(), kRowX + 5, RowY(CConfig::kRowWide) + 5), kHover);
        Click(1000, 760);
        EXPECT_EQ(Options().windowed, 0);
        EXPECT_EQ(draw.IsWideActive(), 1);
    });
}

TEST_F(ConfigTest, DefaultsComeBackButTheFieldsWithoutControlsStay) {
    Run([&] {
        // The fields are set before the screen opens, so that its working copy starts with them.
        // Those with a control must return to their defaults, while the others must come through
        // the reset unchanged.
        OptionBlock& o = Options();
        o.messageSpeed = 3;
        o.windowColor = {1, 2, 3};
        o.rightClickAction = 2;
        o.voiceVolumes[2] = 4;
        o.spare32 = 5;
        o.lowerBgmUnderVoices = 0;
        o.wheel = 0;
        o.stopVoicesOnAdvance = 0;
        o.autoMode = 1;
        ASSERT_TRUE(OpenFromTitle());
        ClickRow(CConfig::kRowDefaults);
        EXPECT_EQ(o.messageSpeed, 8);
        EXPECT_EQ(o.windowColor, (std::array<uint8_t, 3>{119, 119, 119}));
        EXPECT_EQ(o.rightClickAction, 1);
        EXPECT_EQ(o.voiceVolumes[2], 10);
        EXPECT_EQ(o.spare32, 5);
        EXPECT_EQ(o.lowerBgmUnderVoices, 0);
        EXPECT_EQ(o.wheel, 0);
        EXPECT_EQ(o.stopVoicesOnAdvance, 0);
        EXPECT_EQ(o.autoMode, 0) << "auto mode stops";
    });
}

TEST_F(ConfigTest, OverTheTitleItClosesWithoutAFadeAndWritesTheSettingsFile) {
    Run([&] {
        ASSERT_TRUE(OpenFromTitle());
        // A second Open is refused while the screen is up.
        EXPECT_EQ(Config().Open(&title_, CScreenTask::CallbackOf(&TitleLike::OnDone)), 0);
        Click(214 + 29 * 2 + 5, 401 + 5);
        ASSERT_EQ(Options().messageSpeed, 3);
        // The click has changed the options in memory, but the file is written when the screen
        // closes.
        EXPECT_FALSE(fs::exists(OptionFile()));
        // The title button only closes the screen here.
        ClickRow(CConfig::kRowTitle);
        EXPECT_FALSE(game_.IsQuestionShown());
        Frames(2);
        EXPECT_FALSE(Config().IsOpen());
        // Control goes back through the callback given to Open, exactly once, and StartTitle is
        // not called.
        EXPECT_EQ(title_.done, 1);
        EXPECT_EQ(ReadStoredOptions(OptionFile()).messageSpeed, 3);
        EXPECT_TRUE(game_.titleStarts.empty());
    });
}

// The demo game's own settings: the settings opened by the scene's opener over a play.
class ConfigOverScene : public ConfigTest {
protected:
    bool OpenFromScene() {
        if (!e2e::StartPlayAfterFade(game_, "main.txt") ||
            game_.GetScene().Play().OpenConfig() != 1)
            return false;
        return FadedIn();
    }
    // While the settings are up the scene is out of the task list, so its return there marks the
    // end of the fade.
    bool SceneRunning() { return game_.GetTaskList().IsLinked(&game_.GetScene()); }
};

TEST_F(ConfigOverScene, ClosingFadesBackToTheSceneAndWritesTheSettingsFile) {
    Run([&] {
        ASSERT_TRUE(OpenFromScene());
        // The text colour has no control here; a colour the settings file brought stands in.
        Config().m_work.textColor = {10, 20, 30};
        EXPECT_FALSE(SceneRunning());
        Click(214 + 29 * 5 + 5, 401 + 5);
        Click(650 + 323, 687 + 5);
        ASSERT_EQ(Options().messageSpeed, 6);
        // The time is taken before the click, whose frames are therefore part of the measured
        // span; the check is a lower bound.
        const uint32_t start = backend_.clock().NowMs();
        ClickRow(CConfig::kRowClose);
        ASSERT_TRUE(RunUntil([&] { return SceneRunning(); }));
        EXPECT_GE(backend_.clock().NowMs() - start, 255u) << "the fade back to the play";
        EXPECT_FALSE(Config().IsOpen());
        const OptionBlock stored = ReadStoredOptions(OptionFile());
        EXPECT_EQ(stored.messageSpeed, 6);
        EXPECT_EQ(stored.windowOpacity, 255);
        // The windows' text takes the options' colour.
        for (int n = 0; n < CSceneWindows::kWindowCount; ++n) {
            const FontState& font = *game_.GetScene().Play().windows.GetFontState(n);
            // The current and the default colour are both checked, for every window, against the
            // colour put into the working copy.
            EXPECT_EQ(font.color, (std::array<uint8_t, 3>{10, 20, 30})) << n;
            EXPECT_EQ(font.defaultColor, (std::array<uint8_t, 3>{10, 20, 30})) << n;
        }
    });
}

TEST_F(ConfigOverScene, ALoopingMovieTheSettingsStoppedStartsAgainWhenTheOptionSaysSo) {
    platform::testing::FakeMovies movies{platform::testing::FakeMovieScript{}};
    // The constructor has already written the game folder, so files can be added to it and removed
    // from it directly.
    fs::create_directories(folder_.game() / "movie");
    platform::testing::WriteText(folder_.game() / "movie" / "loop.mpg", std::string(500, 'm'));
    fs::remove(folder_.game() / "movie.ini");  // movies on
    Run([&] {
        CMovieDxShow& player = game_.GetMovie();
        // Off comes first, so that a movie started by the second round cannot be mistaken for one
        // in the first.
        for (int option : {0, 1}) {
            ASSERT_TRUE(OpenFromScene());
            CScenePlay& play = game_.GetScene().Play();
            // The script's looping movie, which no longer plays.
            play.advance.movieActive = 1;
            play.movie.loop = 1;
            play.movie.paused = 1;
            platform::CopyBounded(play.movie.path, "movie\\loop.mpg");
            Options().movieOption = option;
            // Set in the working copy too, because a click writes that copy over the options and
            // would undo the line above.
            Config().m_work.movieOption = option;
            // Cleared so that a 1 afterwards proves the player was started by the closing screen.
            player.m_skippable = 0;
            RightClick();
            ASSERT_TRUE(RunUntil([&] { return SceneRunning(); }));
            EXPECT_EQ(game_.GetTaskList().IsLinked(&player), option == 1) << option;
            EXPECT_EQ(player.m_skippable, option) << option;
            EXPECT_EQ(player.m_loop, option) << option;
            // Stops the movie and ends the play, since the next round starts a play of its own.
            player.Stop(0);
            game_.GetScene().EndPlay();
        }
    });
}

TEST_F(ConfigOverScene, TheTitleButtonAsksAndAYesReturnsToTheTitle) {
    Run([&] {
        ASSERT_TRUE(OpenFromScene());
        ClickRow(CConfig::kRowTitle);
        ASSERT_TRUE(game_.IsQuestionShown());
        EXPECT_TRUE(Config().IsOpen());
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game_, backend_, CYesNoManager::kNo));
        // The answer is acted on after the dialog has gone, so the checks wait two frames.
        Frames(2);
        EXPECT_TRUE(Config().IsOpen()) << "a no leaves the settings open";
        EXPECT_TRUE(game_.titleStarts.empty());

        ClickRow(CConfig::kRowTitle);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game_, backend_, CYesNoManager::kYes));
        Frames(2);
        EXPECT_FALSE(Config().IsOpen());
        // A yes goes to the title directly: the settings close and the scene does not run again in
        // between.
        EXPECT_FALSE(SceneRunning());
        EXPECT_EQ(game_.titleStarts, std::vector<int>{1});
    });
}

}  // namespace
