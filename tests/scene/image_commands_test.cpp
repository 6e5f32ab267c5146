/*
 * Runs image, fade, update, weather and movie tags through the scene's commands and checks what
 * they leave in the slots, surfaces, records and log. Exec comes from the scene fixture, takes the
 * text of a tag and gives the command's return code; the commands reach their data through
 * SceneImages, which the test fixture wires up before the first tag. Pictures and lists live in
 * memory, and a host that records requests takes the place of the scene's task, so no transition
 * really runs. Each test gets a fresh fixture with five slots and two zoom windows.
 */
#include "scene/image_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/event_cg_list.h"
#include "game/image_alias_table.h"
#include "presentation/movie_player.h"
#include "presentation/weather.h"
#include "tests/scene/image_fixture.h"
#include "tests/scene/scene_fixture.h"

namespace {

using game_testing::Picture;
using game_testing::PixelOf;
using game_testing::Rgb8;

// The effects the scene's task would start, recorded.
class RecordingImageHost : public ImageHost {
public:
    // The transition is stored as a copy, so a test can read its settings after the tag has
    // returned.
    bool StartTransition(const SceneTransition& transition) override {
        transitions.push_back(transition);
        return startResult;
    }
    // Hands out the addresses of this host's own members, so a test can read from them what a
    // command set; the pointers hold for as long as the host does.
    WeatherEffects Weather() override {
        WeatherEffects effects;
        effects.rain = &rain;
        effects.snow = &snow;
        effects.leaf = &leaf;
        return effects;
    }
    CMovieDxShow* Movie() override { return &movie; }
    bool IsMpgMovie() const override { return true; }

    bool startResult = true;
    std::vector<SceneTransition> transitions;
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    CMovieDxShow movie;
};

// The base fixture is built before the members below, which is why their initialisers can use its
// slots, zooms, variables and random.
class ImageCommandsTest : public testing::Test, public scene_test::SceneFixture {
protected:
    ImageCommandsTest() {
        RegisterImageCommands(commands);
        services.loadPicture = pictures.Loader();
        // Clears the plane first, so a mask that is absent or cannot be loaded leaves no earlier
        // one behind. The load succeeds only when the archive has the name and LoadImage gives 0.
        services.loadAlphaPlane = [this](std::string_view name, CAlphaPlane& plane) {
            plane.Destroy();
            return pictures.Archive().Exists(name) &&
                   plane.LoadImage(std::string(name), &pictures.Archive()) == 0;
        };
        services.readData = pictures.Reader();
        services.log = [this](std::string_view message, std::string_view detail) {
            log.push_back(std::string(message) + " [" + std::string(detail) + "]");
        };
        slots.SetServices(&services);
        zooms.SetServices(&services);
        pictures.Add("face1.bmp", Picture(200, 400, 0, 200, 0, 255));
        pictures.Add("bg.bmp", Picture(1024, 768, 0, 0, 200));
        pictures.Add("mask.bmp", Picture(1024, 768, 128, 128, 128));
        pictures.Add("pat.bmp", Picture(64, 64, 255, 255, 255));
        pictures.AddText("alias.csv", "alias,note,picture,parts,x,y\nface1,,face1.bmp,,,\n");
        aliases.Load("alias.csv", true, pictures.Reader());
        // Three heading lines come before the entries, so bg.bmp is picture 0 and face1.bmp
        // picture 1 in the calls to IsCgSeen.
        pictures.AddText("イベントＣＧリスト.csv", "a\nb\nc\nbg.bmp\nface1.bmp\n");
        cgList.LoadDefault(pictures.Reader(), "");
        images.services = &services;
        images.aliases = &aliases;
        images.cgList = &cgList;
        images.systemData = &systemData;
        images.movie = &movie;
        images.host = &host;
        ctx.images = &images;
        surfaces.Create();
        slots.Create(5);
        zooms.Create(2);
    }
    uint32_t Now() const { return platform::Active().GetClock().NowMs(); }

    game_testing::MemoryPictures pictures{Backend()};
    ImageServices services;
    CImageAliasTable aliases;
    CEventCgList cgList;
    CSystemData systemData{variables};
    CSceneSurfaces surfaces;
    CSceneComposer composer{slots, zooms, surfaces, random};
    WeatherRecord weather;
    MovieRecord movie;
    RecordingImageHost host;
    // Must stay below surfaces, composer and weather: members are built in the order they are
    // declared, and this one takes all three.
    SceneImages images{surfaces, composer, weather};
};

TEST_F(ImageCommandsTest, ImagePlacesTheAliasedPictureAndMarksItSeen) {
    // face1.bmp is 200 by 400. 左 centres it on x = 256, so its left edge is at 156, and its foot
    // stands on the bottom of the 768-line scene, so y is 368.
    EXPECT_EQ(Exec("<Image 1, face1, 左, 3>"), 0);
    const ImageSlot& slot = *slots.Get(1);
    EXPECT_EQ(slot.used, 1);
    EXPECT_EQ(slot.visible, 1);
    EXPECT_EQ(slot.x, 256 - 100);
    EXPECT_EQ(slot.y, 768 - 400);
    EXPECT_EQ(slot.z, 3);
    EXPECT_EQ(systemData.IsCgSeen(1), 1);
    EXPECT_EQ(systemData.IsCgSeen(0), 0);
    // An alias the table lacks, and a slot that does not exist, change nothing.
    EXPECT_EQ(Exec("<Image 2, FACE1, 10, 20>"), 0);
    // FACE1 differs from the table's face1 only in case, so the alias lookup is case-sensitive.
    EXPECT_EQ(slots.Get(2)->used, 0);
    // Slots run from 0 to 4 here, and 9 and -1 lie on either side of that range.
    EXPECT_EQ(Exec("<Image 9, face1>"), 0);
    EXPECT_EQ(Exec("<Image -1, face1>"), 0);
}

TEST_F(ImageCommandsTest, PlacingKeepsOrSetsEachCoordinateAndTheZOrder) {
    Exec("<ImageLoad 1, bg.bmp, 30, 40>");
    EXPECT_EQ(systemData.IsCgSeen(0), 1);
    // A dash keeps a coordinate, while a y left out becomes 0: the next tag sets x to 100 and
    // drops y from 500 to 0.
    Exec("<ImagePos 1, -, 500>");
    EXPECT_EQ(slots.Get(1)->x, 30);
    EXPECT_EQ(slots.Get(1)->y, 500);
    Exec("<ImagePos 1, 100>");
    EXPECT_EQ(slots.Get(1)->x, 100);
    EXPECT_EQ(slots.Get(1)->y, 0);
    // Taking z 4 hands slot 4 the z that slot 1 gave up, so no two slots share a z.
    Exec("<ImagePos 1, 0, 0, 4>");
    EXPECT_EQ(slots.Get(1)->z, 4);
    EXPECT_EQ(slots.Get(4)->z, 1);
    // A z-order outside the slots is refused.
    Exec("<ImagePry 1, 7>");
    EXPECT_EQ(slots.Get(1)->z, 4);
    Exec("<ImagePry 1, ->");
    EXPECT_EQ(slots.Get(1)->z, 4);
    Exec("<ImageInit ALL>");
    // After the reset slot i is back at z i, which undoes the exchange of 1 and 4.
    for (int i = 0; i < slots.Count(); ++i)
        EXPECT_EQ(slots.AtZ(i), slots.Get(i)) << i;
}

TEST_F(ImageCommandsTest, ImageRGBAKeepsDashedValuesAndOffClearsTheTint) {
    Exec("<ImageLoad 1, face1.bmp>");
    Exec("<ImageRGBA 1, 10, 20, 30, 40>");
    // Changes red and strength; green and blue keep the 20 and 30 of the tag before.
    Exec("<ImageRGBA 1, 255, -, -, 128>");
    const CompositionBlock& block = slots.Get(1)->composition;
    EXPECT_EQ(block.red, 255);
    EXPECT_EQ(block.green, 20);
    EXPECT_EQ(block.blue, 30);
    EXPECT_EQ(block.strength, 128);
    EXPECT_EQ(slots.Get(1)->composed, 1);
    Exec("<ImageRGBA 1, OFF>");
    EXPECT_FALSE(block.HasTint());
    EXPECT_EQ(slots.Get(1)->composed, 0);
    // A tint on a slot never loaded composes nothing.
    Exec("<ImageRGBA 3, 255, 0, 0, 255>");
    EXPECT_EQ(slots.Get(3)->composed, 0);
}

TEST_F(ImageCommandsTest, ImageMoveWaitsItsFramesOrMovesAtOnceInSkipMode) {
    Exec("<ImageLoad 1, face1.bmp>");
    EXPECT_EQ(Exec("<ImageMove 1, 30, 100, 200, ON>"), 1);
    // Thirty frames last 1000 ms: the wait still runs at 999 and is over at 1000. This holds only
    // if the clock stands still between the tag and the check.
    EXPECT_TRUE(advance.IsTimedWaitRunning(Now() + 999));
    EXPECT_FALSE(advance.IsTimedWaitRunning(Now() + 1000));
    EXPECT_EQ(slots.Get(1)->move.active, 1);
    EXPECT_EQ(slots.sceneChanged, 1);
    // In skip mode the slot is at its end position when the tag returns, and the 0 shows that
    // there is nothing to wait for.
    options.skipMode = 1;
    EXPECT_EQ(Exec("<ImageMove 1, 30, 300, 400, ON>"), 0);
    EXPECT_EQ(slots.Get(1)->x, 300);
    EXPECT_EQ(slots.Get(1)->y, 400);
    EXPECT_EQ(Exec("<ImageMove 9, 30, 0, 0>"), 7);
}

TEST_F(ImageCommandsTest, FadesStartFromTheirSideAndCountsOutsideTheirRangeAreKeptIn) {
    Exec("<ImageLoad 1, face1.bmp>");
    // A count of -10 is taken as 0 frames. ON makes the slot visible at once and fades from alpha
    // 0 to 255; OFF further down clears visible at once, although its fade starts from 255.
    EXPECT_EQ(Exec("<ImageFade 1, -10, ON>"), 0);
    const ImageSlot& slot = *slots.Get(1);
    EXPECT_EQ(slot.alpha, 0);
    EXPECT_EQ(slot.visible, 1);
    EXPECT_EQ(slot.fade.frames, 0);
    EXPECT_EQ(slot.fade.toX, 255);
    Exec("<ImageFade 1, 10, OFF>");
    EXPECT_EQ(slot.alpha, 255);
    EXPECT_EQ(slot.visible, 0);
    EXPECT_EQ(slot.fade.toX, 0);
    // The count is raised from -3 to 0, and the zoom count is cut from 1000 to kMaxZooms. This
    // comes last because it empties the slots that `slot` refers to.
    Exec("<ImageCreate -3>");
    EXPECT_EQ(slots.Count(), 0);
    Exec("<ZoomCreate 1000>");
    EXPECT_EQ(zooms.Count(), CSceneZooms::kMaxZooms);
}

TEST_F(ImageCommandsTest, AnAnimationFileMakesAFrameAnimationSlot) {
    pictures.AddText("walk.csv", "no,time,picture\n0,2,face1.bmp\n");
    Exec("<ImageLoad 2, walk.csv, 10, 10>");
    EXPECT_EQ(slots.Get(2)->kind, ImageSlot::kAnimation);
    EXPECT_EQ(slots.Get(2)->composed, 0);
    EXPECT_EQ(slots.sceneChanged, 1);
}

TEST_F(ImageCommandsTest, UpdateComposesTheSceneAndStartsTheTransitionItNames) {
    Exec("<ImageLoad 0, bg.bmp>");
    EXPECT_EQ(PixelOf(surfaces.dst, 5, 5), (Rgb8{0, 0, 0}));
    // After the tag src holds the picture shown so far, still black, and dst the newly composed
    // one, so a transition has both its ends.
    EXPECT_EQ(Exec("<Update Cross, 500>"), 2);
    EXPECT_EQ(PixelOf(surfaces.dst, 5, 5), (Rgb8{0, 0, 200}));
    EXPECT_EQ(PixelOf(surfaces.src, 5, 5), (Rgb8{0, 0, 0}));
    struct Case {
        const char* tag;
        TransitionType type;
        uint32_t ms;
    };
    // Water is the exception on time: 500 is asked for and 3000 comes out, while the other five
    // pass their time on unchanged.
    const Case cases[] = {
        {"<Update Cross, 500>", TransitionType::kCross, 500},
        {"<Update Water, 500>", TransitionType::kWater, 3000},
        {"<Update NoiseC, 200>", TransitionType::kNoise, 200},
        {"<Update MaskCrossR, 300, mask.bmp>", TransitionType::kMaskCrossReverse, 300},
        {"<Update ImageCross, 300, mask.bmp, top>", TransitionType::kImageCrossDirection, 300},
        {"<Update Pattern, 1000, pat.bmp, 7, 64, 32>", TransitionType::kPattern, 1000},
    };
    for (const Case& c : cases) {
        // Emptied for each tag, so entry 0 belongs to the tag just run. After the loop it is the
        // Pattern transition, which the two checks there read.
        host.transitions.clear();
        EXPECT_EQ(Exec(c.tag), 2) << c.tag;
        // Ends the test when nothing was recorded, since entry 0 would not exist.
        ASSERT_EQ(host.transitions.size(), 1u) << c.tag;
        EXPECT_EQ(host.transitions[0].type, c.type) << c.tag;
        EXPECT_EQ(host.transitions[0].ms, c.ms) << c.tag;
    }
    EXPECT_EQ(host.transitions[0].frames, 8);
    EXPECT_EQ(host.transitions[0].cellHeight, 32);
    // No transition starts for a missing mask, an unknown type or in skip mode; the new
    // picture is shown all the same.
    host.transitions.clear();
    // The return code is 2 with or without a transition, so only the empty list shows that none
    // was started.
    EXPECT_EQ(Exec("<Update MaskCross, 300, absent.bmp>"), 2);
    EXPECT_EQ(Exec("<Update Sparkle, 300>"), 2);
    options.skipMode = 1;
    EXPECT_EQ(Exec("<Update Cross, 300>"), 2);
    EXPECT_TRUE(host.transitions.empty());
}

TEST_F(ImageCommandsTest, WeatherTakesTheRecordsSettingsAndKeepsThem) {
    EXPECT_EQ(Exec("<EasyRainPow 50>"), 0);
    EXPECT_EQ(weather.rain[WeatherRecord::kPower], 50);
    EXPECT_EQ(host.rain.GetCount(), 50);
    Exec("<EasyRainAngle 20>");
    // The rain takes over the angle set while it was off. No tag here sets the alpha, so 30 is the
    // default.
    Exec("<EasyRain ON, Now>");
    EXPECT_EQ(weather.rain[WeatherRecord::kOn], 1);
    EXPECT_EQ(host.rain.GetAngle(), 20);
    EXPECT_EQ(host.rain.GetAlphaPct(), 30);
    Exec("<EasyRain OFF>");
    EXPECT_EQ(weather.rain[WeatherRecord::kOn], 0);
    Exec("<EasyLeaf ON>");
    EXPECT_EQ(host.leaf.GetSheetInfo(2).frameWidth, 112);
    EXPECT_EQ(host.leaf.GetCount(), 300);
}

TEST_F(ImageCommandsTest, MoviesPlayFromTheMovieFolderOnly) {
    // The name gets the movie folder in front and _m before its extension, while the still keeps
    // the name it was given.
    EXPECT_EQ(Exec("<ImageMovieLoad op.bmp, Loop, still.bmp>"), 6);
    EXPECT_EQ(platform::FieldText(movie.path), "movie\\op_m.bmp");
    EXPECT_EQ(movie.loop, 1);
    EXPECT_EQ(host.movie.m_loop, 1);
    EXPECT_EQ(platform::FieldText(movie.still), "still.bmp");
    EXPECT_TRUE(log.empty());
    // A name that climbs out of the folder returns 6 as well, so the test looks for the one line
    // in the log.
    EXPECT_EQ(Exec("<ImageMovieLoad ..\\..\\secret.mpg>"), 6);
    ASSERT_EQ(log.size(), 1u);
}

}  // namespace
