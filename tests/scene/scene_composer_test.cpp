/*
 * Pixel tests for scene composition. Pictures registered by name go into image slots; a render
 * lays the visible slots over black into a stored picture and copies that to the screen, and later
 * renders reuse the stored picture while sceneChanged is 0. GoogleTest builds the fixture anew for
 * every test, with a blue background, a green character and three slots. Highlights, zoom windows
 * and movie frames are drawn through calls of their own on the same fixture, and the results are
 * read back as single pixels.
 */
#include "scene/scene_composer.h"

#include <gtest/gtest.h>

#include "tests/scene/image_fixture.h"

namespace {

using game_testing::Near;
using scene_test::ImageFixture;
using scene_test::Picture;
using scene_test::Rgb8;

class SceneComposerTest : public testing::Test {
protected:
    SceneComposerTest() {
        f.pictures.Add("bg.bmp", Picture(1024, 768, 0, 0, 200));
        f.pictures.Add("chara.bmp", Picture(100, 700, 0, 200, 0, 255));
        f.Create(3);
    }
    ImageFixture f;
};

TEST_F(SceneComposerTest, ASceneWithoutAVisibleSlotIsBlackWhateverTheScreenHeld) {
    // White stands for whatever an earlier frame left, so a pixel the render fails to cover shows
    // up as 255.
    f.screen().Fill(255, 255, 255);
    f.slots.sceneChanged = 1;
    f.Render();
    EXPECT_EQ(f.At(0, 0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(f.At(1023, 767), (Rgb8{0, 0, 0}));
    // A character alone over nothing: black around it, also on the unchanged frames that copy
    // the stored picture.
    f.Show(1, "chara.bmp", 500, 68);
    f.screen().Fill(255, 255, 255);
    f.Render();
    EXPECT_EQ(f.slots.sceneChanged, 0);
    f.screen().Fill(255, 255, 255);
    f.Render();
    EXPECT_EQ(f.At(0, 0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(f.At(550, 400), (Rgb8{0, 200, 0}));
    // A background that covers the screen but lets it through is laid over black too.
    f.pictures.Add("veil.bmp", Picture(1024, 768, 0, 0, 200, 128));
    f.Show(0, "veil.bmp");
    f.screen().Fill(255, 255, 255);
    // The stored picture is whitened as well: blue 200 at alpha 128 over black gives about 100,
    // while over leftover white it would give about (127, 127, 227).
    f.surfaces.dst.Fill(255, 255, 255);
    f.Render();
    EXPECT_TRUE(Near(f.At(0, 0), {0, 0, 100}));
}

TEST_F(SceneComposerTest, ScopeBarsSlideInOverTheBackgroundAndUnderTheCharacters) {
    f.Show(0, "bg.bmp");
    f.Show(2, "chara.bmp", 0, 0);
    f.slots.SetScope(true, false);
    std::vector<int> top;
    for (int frame = 0; frame < 26; ++frame) {
        f.Render();
        top.push_back(f.slots.ScopeLevel());
    }
    // The level grows by 10 a frame, so the 25th render reaches 250; the 26th would make 260 and
    // stops at 255.
    EXPECT_EQ(top[0], 10);
    EXPECT_EQ(top[24], 250);
    EXPECT_EQ(top[25], 255);
    // 60 rows at the top and 152 at the bottom, then the background.
    EXPECT_EQ(f.At(500, 59), (Rgb8{0, 0, 0}));
    EXPECT_EQ(f.At(500, 60), (Rgb8{0, 0, 200}));
    // Row 615 is the last one of background and row 616 the first of the lower bar.
    EXPECT_EQ(f.At(500, 767 - 152), (Rgb8{0, 0, 200}));
    EXPECT_EQ(f.At(500, 768 - 152), (Rgb8{0, 0, 0}));
    // The character in slot 2 stands over the bars.
    EXPECT_EQ(f.At(50, 10), (Rgb8{0, 200, 0}));
}

TEST_F(SceneComposerTest, AnUnchangedSceneIsCopiedFromItsStoredPicture) {
    f.Show(0, "bg.bmp");
    f.Render();
    EXPECT_EQ(f.slots.sceneChanged, 0);
    EXPECT_EQ(game_testing::PixelOf(f.surfaces.dst, 5, 5), (Rgb8{0, 0, 200}));
    // A change without the flag shows only once the scene is marked changed.
    f.slots.Control().SetVisible(f.slots.Get(0), 0);
    f.Render();
    EXPECT_EQ(f.At(5, 5), (Rgb8{0, 0, 200}));
    f.slots.sceneChanged = 1;
    f.Render();
    EXPECT_EQ(f.At(5, 5), (Rgb8{0, 0, 0}));
}

TEST_F(SceneComposerTest, AFadeBlendsEachFrameAndFinishingPutsEveryTweenAtItsEnd) {
    f.Show(0, "bg.bmp");
    ImageSlot& chara = f.Show(1, "chara.bmp", 0, 0);
    // Over two frames the alpha goes 0, then 255 / 2 = 127. The move runs at the same time, so the
    // sampled pixel (40, 20) is one the character covers both at its start and a tenth of the way
    // on, at (30, 4).
    chara.fade.Start({0, 0}, {255, 0}, 2);
    chara.move.Start({0, 0}, {300, 40}, 10);
    f.Render();  // frame 0 of the fade: alpha 0
    EXPECT_EQ(f.At(10, 10), (Rgb8{0, 0, 200}));
    f.Render();  // alpha 127
    EXPECT_TRUE(Near(f.At(40, 20), {0, 100, 100}));
    f.composer.FinishTweens(-1);
    EXPECT_EQ(chara.x, 300);
    EXPECT_EQ(chara.y, 40);
    EXPECT_EQ(chara.alpha, 255);
    EXPECT_EQ(chara.fade.active, 0);
    EXPECT_EQ(f.slots.sceneChanged, 0);
    f.Render();
    // The flag is down and the fade is over, yet this render must show the end position: the
    // character now covers columns 300 to 399 and rows 40 to 739.
    EXPECT_EQ(f.At(350, 100), (Rgb8{0, 200, 0}));
}

TEST_F(SceneComposerTest, HighlightsEndAtAnEmptyNameAndLightThePictureThroughTheirMask) {
    // The third row has an empty first field and ends the table, so two entries count and ev03.bmp
    // in the row after it is not found. Names match whatever their case.
    f.pictures.AddText("highlight.csv",
                       "ev01.bmp,ev01_hl.bmp\nEV02.BMP,x.bmp\n,ev03.bmp\nev03.bmp,y.bmp\n");
    // The mask lights its left half only.
    std::vector<uint8_t> bgr(16 * 8 * 3, 0);
    // Just the first of a pixel's three bytes, blue, is set, and that is enough to light the black
    // screen to full white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bgr[(y * 16 + x) * 3] = 255;
    f.pictures.Add("ev01_hl.bmp", EncodeBmp(BmpVariant::k24, 16, 8, bgr.data(), 48));
    const game::ArchiveReader read = f.pictures.Reader();
    ASSERT_EQ(f.composer.LoadHighlightTable("highlight.csv", read), 1);
    EXPECT_EQ(f.composer.HighlightCount(), 2);
    std::string overlay;
    EXPECT_EQ(f.composer.FindHighlight("ev02.bmp", &overlay), 1);
    EXPECT_EQ(overlay, "x.bmp");
    EXPECT_EQ(f.composer.FindHighlight("ev03.bmp", &overlay), 0);
    f.screen().Fill(0, 0, 0);
    f.composer.DrawHighlight(f.screen(), "EV01.bmp");
    EXPECT_EQ(f.At(3, 3), (Rgb8{255, 255, 255}));
    EXPECT_EQ(f.At(12, 3), (Rgb8{0, 0, 0}));
    // A missing table still answers 1, but the entries of the earlier load are gone.
    EXPECT_EQ(f.composer.LoadHighlightTable("absent.csv", read), 1);
    EXPECT_EQ(f.composer.HighlightCount(), 0);
}

TEST_F(SceneComposerTest, AZoomWindowShowsItsSourceRectangleAtItsDestinationSize) {
    // A scene whose top-left quarter has a white square at (100, 100).
    f.surfaces.dst.Fill(0, 0, 200);
    f.surfaces.dst.FillRect(100, 100, 10, 10, 255, 255, 255);
    f.zooms.Create(1);
    ZoomObject* zoom = f.zooms.Get(0);
    // 512x384 shown at 1024x768 doubles everything: the square at 100 to 109 lands on 200 to 219,
    // so 199 and 221 must be background.
    f.zooms.Control().SetLayerSource(zoom, 0, 0, 512, 384);
    f.zooms.Control().SetLayerRect(zoom, 0, 0, 1024, 768);
    f.screen().Fill(0, 0, 0);
    f.zooms.DrawZooms(f.screen(), f.surfaces.dst);
    EXPECT_EQ(f.At(5, 5), (Rgb8{0, 0, 0}));  // hidden
    f.zooms.Control().SetVisible(zoom, 1);
    f.zooms.DrawZooms(f.screen(), f.surfaces.dst);
    EXPECT_EQ(f.At(200, 200), (Rgb8{255, 255, 255}));
    EXPECT_EQ(f.At(219, 219), (Rgb8{255, 255, 255}));
    EXPECT_EQ(f.At(221, 221), (Rgb8{0, 0, 200}));
    EXPECT_EQ(f.At(199, 199), (Rgb8{0, 0, 200}));
    // A count above the limit is cut down to kMaxZooms.
    f.zooms.Create(100);
    EXPECT_EQ(f.zooms.Count(), CSceneZooms::kMaxZooms);
}

TEST_F(SceneComposerTest, ALoopingMovieShowsTheSlotsOverItsFramesAndAnotherHidesThem) {
    f.Show(2, "chara.bmp", 0, 0);
    SceneMovieView movie;
    movie.active = true;
    movie.copyFrame = [](CDirectDrawSurface& into) { into.Fill(255, 0, 0); };
    movie.loops = true;
    // The answer tells whether the slots were drawn: 1 over a looping movie or the still, 0 over a
    // movie that plays once.
    EXPECT_EQ(f.composer.RenderScene(f.screen(), 1, 0, movie), 1);
    EXPECT_EQ(f.At(50, 10), (Rgb8{0, 200, 0}));
    EXPECT_EQ(f.At(500, 10), (Rgb8{255, 0, 0}));
    movie.loops = false;
    EXPECT_EQ(f.composer.RenderScene(f.screen(), 1, 0, movie), 0);
    EXPECT_EQ(f.At(50, 10), (Rgb8{255, 0, 0}));
    // Without movie frames the still stands in, black when there is none.
    EXPECT_EQ(f.composer.RenderScene(f.screen(), 0, 0, movie), 1);
    EXPECT_EQ(f.At(500, 10), (Rgb8{0, 0, 0}));
    EXPECT_EQ(f.At(50, 10), (Rgb8{0, 200, 0}));
}

}  // namespace
