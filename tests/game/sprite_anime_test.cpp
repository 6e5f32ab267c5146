/*
 * Plays a sprite-sheet animation from definitions built in memory, through loading, stepping,
 * drawing and stopping. The fixture's tests share one state record and one sheet surface: they
 * load a definition, step the state with Advance, then check the frame number, the active flag or
 * pixels drawn on a small target. The last test parses raw bytes directly to pin the file layout.
 */
#include "game/sprite_anime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/memory_pictures.h"
#include "tests/game/sprite_anime_files.h"

namespace {

using game_testing::Bytes;
using game_testing::MemoryPictures;
using game_testing::Picture;
using game_testing::PixelOf;
using game_testing::Rgb8;
using game_testing::SpriteDefinition;

class SpriteAnimeTest : public testing::Test {
protected:
    SpriteAnimeTest() { pictures.Add("sheet.bmp", Picture(30, 10, 200, 0, 0, 255)); }

    // The bytes go in under one fixed name, so a second call in a test replaces the definition and
    // restarts the same state record.
    int Load(const Bytes& definition) {
        pictures.Add("eye.dat", definition);
        return anime.Load(state, sheet, "eye.dat", pictures.Reader(), pictures.Loader());
    }
    // The frame is noted before each advance, so the first entry is the frame shown before any
    // step.
    std::vector<int> Frames(int advances) {
        std::vector<int> seen;
        for (int i = 0; i < advances; ++i) {
            seen.push_back(state.frame);
            anime.Advance(state);
        }
        return seen;
    }

    MemoryPictures pictures;
    CSpriteAnime anime;
    SpriteAnimeState state;
    CDirectDrawSurface sheet;
};

// Durations 0, 1 and 2 last 1, 2 and 3 advances, six a pass, so 13 samples cover two passes and
// the start of a third. With loop limit 0 the animation is still active after them.
TEST_F(SpriteAnimeTest, AFrameStaysForItsDurationPlusOneAdvance) {
    ASSERT_EQ(Load(SpriteDefinition({{0, 0, 10, 10, 0}, {10, 0, 10, 10, 1}, {20, 0, 10, 10, 2}}, 0,
                                    "sheet.bmp")),
              1);
    EXPECT_EQ(state.active, 1);
    EXPECT_EQ(Frames(13), (std::vector<int>{0, 1, 1, 2, 2, 2, 0, 1, 1, 2, 2, 2, 0}));
    EXPECT_EQ(state.active, 1);
}

TEST_F(SpriteAnimeTest, TheLoopLimitEndsTheAnimationAfterItsPasses) {
    ASSERT_EQ(Load(SpriteDefinition({{0, 0, 10, 10, 0}, {10, 0, 10, 10, 1}, {20, 0, 10, 10, 2}}, 2,
                                    "sheet.bmp")),
              1);
    CDirectDrawSurface target;
    ASSERT_EQ(target.Create(40, 20, kSystemMemory), 0);
    // Three passes of six advances are shown.
    for (int i = 0; i < 17; ++i) {
        anime.Advance(state);
        ASSERT_EQ(state.active, 1) << i;
    }
    // The 18th advance completes the third pass; limit 2 counts the repeats after the first pass.
    anime.Advance(state);
    EXPECT_EQ(state.active, 0);
    EXPECT_EQ(anime.Draw(state, &target, 0, 0, 1), 0);
    // A new animation in the same record runs its passes again.
    ASSERT_EQ(Load(SpriteDefinition({{0, 0, 10, 10, 0}}, 1, "sheet.bmp")), 1);
    // A single frame of duration 0 makes a pass one advance long, so limit 1 ends it on the
    // second.
    anime.Advance(state);
    EXPECT_EQ(state.active, 1);
    anime.Advance(state);
    EXPECT_EQ(state.active, 0);
}

TEST_F(SpriteAnimeTest, AnEmptyFirstFrameIsShownAfterEachPassAndDrawsNothing) {
    ASSERT_EQ(
        Load(SpriteDefinition(
            {{}, {0, 0, 10, 10, 0}, {10, 0, 10, 10, 0}, {20, 0, 10, 10, 0}, {0, 0, 10, 10, 0}}, 0,
            "sheet.bmp")),
        1);
    EXPECT_EQ(Frames(7), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    CDirectDrawSurface target;
    ASSERT_EQ(target.Create(40, 20, kSystemMemory), 0);
    // The seven advances above left the state on frame 2; drawing the empty frame needs a return
    // to frame 0.
    anime.Rewind(state);
    anime.Draw(state, &target, 5, 5, 0);
    EXPECT_EQ(PixelOf(target, 5, 5), (Rgb8{0, 0, 0}));
    anime.Advance(state);
    anime.Draw(state, &target, 5, 5, 0);
    EXPECT_EQ(PixelOf(target, 5, 5), (Rgb8{200, 0, 0}));
    // A 10 by 10 frame drawn at 5,5 ends at 14,14, so this pixel stays black.
    EXPECT_EQ(PixelOf(target, 15, 15), (Rgb8{0, 0, 0}));
}

// A readable definition whose picture is absent still returns 1, so callers must look at the
// active flag to know whether anything plays.
TEST_F(SpriteAnimeTest, AMissingPictureLeavesItStoppedAndAShortFileIsRefused) {
    EXPECT_EQ(Load(SpriteDefinition({{0, 0, 10, 10, 0}}, 0, "absent.bmp")), 1);
    EXPECT_EQ(state.active, 0);
    Bytes shortFile = SpriteDefinition({{0, 0, 10, 10, 0}}, 0, "sheet.bmp");
    shortFile.resize(SpriteAnimeDef::kFileSize - 1);
    EXPECT_EQ(Load(shortFile), 0);
    EXPECT_EQ(state.active, 0);
    EXPECT_EQ(anime.Load(state, sheet, "absent.dat", pictures.Reader(), pictures.Loader()), 0);
}

TEST(SpriteAnimeDefinition, FieldsLieAtTheirOffsetsAndTheNameIsTerminated) {
    Bytes bytes(SpriteAnimeDef::kFileSize, 'n');
    // The limit is a little-endian integer at 1124, after 40 frames of 28 bytes and one more
    // integer. One byte and the 260-byte name follow, which puts the blend at 1124 + 4 + 1 + 260 =
    // 1389.
    bytes[1124] = 3;
    bytes[1125] = bytes[1126] = bytes[1127] = 0;
    bytes[1389] = 1;
    SpriteAnimeDef def;
    ASSERT_TRUE(SpriteAnimeDef::Parse(bytes, def));
    EXPECT_EQ(def.loopLimit, 3);
    EXPECT_EQ(def.blend, 1);
    EXPECT_EQ(def.frames[0].x, 0x6E6E6E6E);
    // 260 bytes without a terminator are cut to 259.
    EXPECT_EQ(std::string(def.picture.data()), std::string(259, 'n'));
}

}  // namespace
