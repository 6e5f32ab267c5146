/*
 * Draws slots onto a blue screen and compares pixels, to check how an object surface shows its
 * picture: through alpha, zoomed, faded, tinted, under an overlay, as a frame animation or with an
 * eye on top. The tests mostly work through the slots' Control and the composer, which act on the
 * surface a slot holds. Drawing does not clear the screen, so a test refills it where old pixels
 * would mislead.
 */
#include "scene/object_surface.h"

#include <gtest/gtest.h>

#include "tests/scene/image_fixture.h"

namespace {

using game_testing::Near;
using game_testing::PngPicture;
using scene_test::ImageFixture;
using scene_test::Picture;
using scene_test::Rgb8;

class ObjectSurfaceTest : public testing::Test {
protected:
    ObjectSurfaceTest() {
        f.pictures.Add("opaque.bmp", Picture(20, 10, 200, 0, 0));
        f.pictures.Add("half.bmp", Picture(20, 10, 0, 200, 0, 128));
        f.Create(3);
        f.screen().Fill(0, 0, 100);
    }
    CObjectSurface& Surface(int n) { return *f.slots.Get(n)->surface; }
    // Composes the slots onto the blue screen without clearing it.
    void Draw(int n) { f.slots.Control().Draw(f.slots.Get(n), f.screen()); }

    ImageFixture f;
};

TEST_F(ObjectSurfaceTest, PicturesAreDrawnThroughTheirAlphaOrOpaqueAndZoomed) {
    f.Show(0, "half.bmp", 10, 10);
    Draw(0);
    // Alpha 128 is about half: green 200 gives 100, and the screen's blue 100 gives 50. The
    // picture is 20 wide from x = 10, so 30 is the first column outside it.
    EXPECT_TRUE(Near(f.At(10, 10), {0, 100, 50}));
    EXPECT_EQ(f.At(30, 10), (Rgb8{0, 0, 100}));
    f.Show(1, "opaque.bmp", 100, 100);
    // At 50 percent the 20 by 10 picture becomes 10 by 5 and covers x 100 to 109 and y 100 to 104.
    f.slots.Control().SetZoom(f.slots.Get(1), 50);
    Draw(1);
    // Stretched to half its size, opaque.
    EXPECT_EQ(f.At(100, 100), (Rgb8{200, 0, 0}));
    EXPECT_EQ(f.At(109, 104), (Rgb8{200, 0, 0}));
    EXPECT_EQ(f.At(111, 100), (Rgb8{0, 0, 100}));
    EXPECT_EQ(f.At(100, 106), (Rgb8{0, 0, 100}));
    // A zoom of 0 draws nothing. The refill removes the picture drawn before, which would hide
    // that.
    f.slots.Control().SetZoom(f.slots.Get(1), 0);
    f.screen().Fill(0, 0, 100);
    Draw(1);
    EXPECT_EQ(f.At(100, 100), (Rgb8{0, 0, 100}));
}

TEST_F(ObjectSurfaceTest, APictureWithoutAlphaFadesAndComposesAsOpaque) {
    ImageSlot& slot = f.Show(0, "opaque.bmp");
    // While a fade is active the slot's alpha counts even for a picture without its own: red 200
    // at 128 gives 100. Once active is cleared the draw is opaque again, although alpha is still
    // 128.
    slot.fade.Start({0, 0}, {255, 0}, 10);
    slot.alpha = 128;
    Draw(0);
    EXPECT_TRUE(Near(f.At(5, 5), {100, 0, 50}));
    slot.fade.active = 0;
    CompositionBlock tint = slot.composition;
    // Full strength replaces the colour outright, so nothing of the red 200 is left.
    tint.strength = 255;
    tint.green = 255;
    EXPECT_EQ(f.slots.Control().ApplyComposition(&slot, tint), 1);
    Draw(0);
    EXPECT_EQ(f.At(5, 5), (Rgb8{0, 255, 0}));
}

TEST_F(ObjectSurfaceTest, OnlyABlockWithSomethingToDoComposes) {
    ImageSlot& slot = f.Show(0, "opaque.bmp");
    CompositionBlock block;
    EXPECT_EQ(f.slots.Control().ApplyComposition(&slot, block), 0);
    EXPECT_EQ(slot.composed, 0);
    block.reverse = 1;
    EXPECT_EQ(f.slots.Control().ApplyComposition(&slot, block), 1);
    EXPECT_EQ(slot.composed, 1);
    EXPECT_EQ(Surface(0).ComposedCount(), 1);
    // A slot without a picture has nothing to compose: it stays plain.
    block.mono = 1;
    slot.composition = block;
    // The stored block has work to do, but after the reset there is no picture for it to work on.
    f.slots.Control().Reset(&slot);
    EXPECT_EQ(slot.composed, 0);
    EXPECT_EQ(f.slots.Control().ApplyComposition(f.slots.Get(2), block), 0);
    Draw(2);
    EXPECT_EQ(f.At(5, 5), (Rgb8{0, 0, 100}));
}

TEST_F(ObjectSurfaceTest, OverlaysAreLaidOnTheComposedCopy) {
    f.pictures.Add("mouth.bmp", Picture(4, 2, 255, 255, 255));
    ImageSlot& slot = f.Show(0, "opaque.bmp");
    f.slots.Control().SetOverlay(&slot, "mouth.bmp", 3, 4);
    Draw(0);
    // The overlay is 4 by 2 and starts at (3, 4) in the picture, so x = 7 is the first column past
    // it.
    EXPECT_EQ(f.At(3, 4), (Rgb8{255, 255, 255}));
    EXPECT_EQ(f.At(7, 4), (Rgb8{200, 0, 0}));
    f.slots.Control().ClearOverlay(&slot);
    Draw(0);
    // The red is back, so the overlay did not change the loaded picture itself.
    EXPECT_EQ(f.At(3, 4), (Rgb8{200, 0, 0}));
}

TEST_F(ObjectSurfaceTest, FrameAnimationsTakeOwnPicturesOrPreloadedOnesAndKeepTheirOwnClock) {
    f.pictures.Add("red.PNG", PngPicture(8, 8, 255, 0, 0));
    f.pictures.Add("green.bmp", Picture(8, 8, 0, 255, 0));
    f.pictures.AddText("preload.csv", "a\nb\nc\ngreen.bmp,GREEN\n");
    // Must come before the animations load: they name green without an extension, which finds the
    // preloaded GREEN regardless of case.
    ASSERT_EQ(f.preloads.Load("preload.csv", f.pictures.Reader(), f.pictures.Loader(), ""), 1);
    f.pictures.AddText("walk.csv", "no,time,picture\n0,2,red.PNG\n1,0,green\n");
    f.pictures.AddText("other.csv", "no,time,picture\n0,1,green\n1,1,red.PNG\n");
    ImageSlot& walk = *f.slots.Get(0);
    ASSERT_EQ(f.slots.Control().LoadAnimation(&walk, "walk.csv"), 1);
    ImageSlot& other = *f.slots.Get(1);
    ASSERT_EQ(f.slots.Control().LoadAnimation(&other, "other.csv"), 1);
    for (ImageSlot* slot : {&walk, &other}) {
        slot->visible = 1;
        slot->kind = ImageSlot::kAnimation;
    }
    // Keeps the second slot clear of the first one's 8 pixels, so each has a pixel of its own to
    // read.
    other.x = 50;
    std::vector<int> walkSeen, otherSeen;
    for (int frame = 0; frame < 6; ++frame) {
        Draw(0);
        Draw(1);
        // Both lists record the frame number: red is frame 0 in walk but frame 1 in other. The
        // clock moves before a picture is shown, so walk's first red lasts a single draw and other
        // begins with its frame 1.
        walkSeen.push_back(f.At(0, 0).r == 255 ? 0 : 1);
        otherSeen.push_back(f.At(50, 0).r == 255 ? 1 : 0);
    }
    // Red stays two draws, green one (a time of 0 still moves on).
    EXPECT_EQ(walkSeen, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(otherSeen, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    // The load gives 1 even for an absent file; IsAnimation is what tells that no animation is
    // there.
    EXPECT_EQ(f.slots.Control().LoadAnimation(&walk, "absent.csv"), 1);
    EXPECT_FALSE(walk.surface->IsAnimation());
}

TEST_F(ObjectSurfaceTest, EyesAreDrawnOnlyOverShownSlots) {
    // A definition whose one frame is the 4 x 4 sheet, drawn at offset (2, 3).
    std::vector<uint8_t> def(SpriteAnimeDef::kFileSize, 0);
    def[8] = 4;
    def[12] = 4;
    const char name[] = "eye.bmp";
    // sizeof counts the closing zero byte, so the name is copied with its end.
    std::copy(name, name + sizeof(name), def.begin() + 1129);
    f.pictures.Add("eye.dat", def);
    f.pictures.Add("eye.bmp", Picture(4, 4, 255, 255, 0));
    ImageSlot& slot = f.Show(0, "opaque.bmp", 100, 100);
    f.slots.Control().StartCellAnime(&slot, "eye.dat", 2, 3);
    EXPECT_EQ(Surface(0).GetCellAnimeState().on, 1);
    f.slots.Get(1)->surface->StartCellAnime("eye.dat", 0, 0);  // a slot never loaded
    f.composer.ComposeSlotsOverlay(f.screen());
    // The slot's place plus the offset: 100 + 2 and 100 + 3. Slot 1 would put its eye at (0, 0),
    // so plain blue there shows that it was passed over.
    EXPECT_EQ(f.At(102, 103), (Rgb8{255, 255, 0}));
    EXPECT_EQ(f.At(0, 0), (Rgb8{0, 0, 100}));
    f.screen().Fill(0, 0, 100);
    slot.visible = 0;
    f.composer.ComposeSlotsOverlay(f.screen());
    EXPECT_EQ(f.At(102, 103), (Rgb8{0, 0, 100}));
    // The tint reaches the eye too.
    slot.visible = 1;
    CompositionBlock tint;
    tint.strength = 255;
    tint.blue = 255;
    f.slots.Control().ApplyComposition(&slot, tint);
    f.composer.ComposeSlotsOverlay(f.screen());
    // Blue 255 differs from the screen's 100, so bare background cannot meet this check.
    EXPECT_EQ(f.At(102, 103), (Rgb8{0, 0, 255}));
}

}  // namespace
