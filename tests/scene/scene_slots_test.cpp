/*
 * Checks the image slots without a whole play: their depth order, how many may exist, the preset
 * places on the screen and the stepping of a shake. The depth tests read the order back through
 * ZOrder after each change, so they see that a swap or a refused call leaves each slot at exactly
 * one depth.
 */
#include "scene/scene_slots.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text.h"
#include "tests/scene/image_fixture.h"

namespace {

using scene_test::ImageFixture;
using scene_test::Picture;

// Lists slot numbers from depth 0 upwards. The number is the pointer's distance from slot 0, which
// works because the slots lie in one array.
std::vector<int> ZOrder(CSceneSlots& slots) {
    std::vector<int> order;
    for (int z = 0; z < slots.Count(); ++z)
        order.push_back(static_cast<int>(slots.AtZ(z) - slots.Get(0)));
    return order;
}

TEST(SceneSlots, SetSlotZSwapsWithTheSlotThatHeldItAndRefusesOutsideTheSlots) {
    ImageFixture f;
    f.slots.Create(4);
    EXPECT_EQ(ZOrder(f.slots), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(f.slots.SetSlotZ(1, 3), 1);
    EXPECT_EQ(f.slots.Get(1)->z, 3);
    EXPECT_EQ(f.slots.Get(3)->z, 1);
    EXPECT_EQ(ZOrder(f.slots), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(f.slots.SetSlotZ(1, 3), 0);
    for (int z : {-1, 4, 1000}) {
        EXPECT_EQ(f.slots.SetSlotZ(2, z), 0) << z;
        EXPECT_EQ(f.slots.Get(2)->z, 2) << z;
    }
    EXPECT_EQ(f.slots.SetSlotZ(9, 0), 0);
    EXPECT_EQ(ZOrder(f.slots), (std::vector<int>{0, 3, 2, 1}));
}

TEST(SceneSlots, SavedZOrdersAreTakenOnlyAsAPermutation) {
    ImageFixture f;
    f.slots.Create(3);
    const std::vector<int> good{2, 0, 1};
    // Entry n is the depth of slot n: {2, 0, 1} puts slot 1 at the back, then slot 2, then slot 0.
    EXPECT_EQ(f.slots.ApplySavedZ(good), 1);
    EXPECT_EQ(ZOrder(f.slots), (std::vector<int>{1, 2, 0}));
    for (const std::vector<int>& bad : {std::vector<int>{0, 0, 1}, std::vector<int>{0, 1, 3},
                                        std::vector<int>{-1, 0, 1}, std::vector<int>{0, 1}}) {
        // A refused list does not keep the earlier order but sets each slot's depth to its own
        // number.
        EXPECT_EQ(f.slots.ApplySavedZ(bad), 0);
        EXPECT_EQ(ZOrder(f.slots), (std::vector<int>{0, 1, 2}));
    }
}

TEST(SceneSlots, CountsAreKeptInsideTheirRange) {
    ImageFixture f;
    f.slots.Create(-5);
    EXPECT_EQ(f.slots.Count(), 0);
    EXPECT_EQ(f.slots.Get(0), nullptr);
    f.slots.Create(1 << 30);
    EXPECT_EQ(f.slots.Count(), CSceneSlots::kMaxSlots);
}

TEST(SceneSlots, PresetsPutThePictureOnTheScreensFoot) {
    ImageFixture f;
    f.pictures.Add("tall.bmp", Picture(300, 600, 1, 2, 3));
    f.pictures.Add("odd.bmp", Picture(301, 100, 1, 2, 3));
    f.slots.Create(2);
    struct Case {
        const char* picture;
        const char* place;
        int x, y;
    };
    // The foot is at 768, so a height of 600 gives y 168. The middle is 512 less half the width,
    // and 301 / 2 truncates to 150, so both widths give 362. The last row keeps its x of 7.
    const Case cases[] = {
        {"tall.bmp", "中", 362, 168}, {"tall.bmp", "左", 106, 168}, {"tall.bmp", "右", 618, 168},
        {"odd.bmp", "中", 362, 668},  {"odd.bmp", "上", 7, 668},
    };
    for (const Case& c : cases) {
        ImageSlot& slot = f.Show(0, c.picture, 7, 9);
        f.slots.PlaceSlotPreset(slot, platform::Utf8ToCp932(c.place));
        EXPECT_EQ(slot.x, c.x) << c.picture << " " << c.place;
        EXPECT_EQ(slot.y, c.y) << c.picture << " " << c.place;
    }
}

TEST(SceneSlots, ARandomShakeRestsOnEveryOtherFrameAndEndsAtItsEndOffset) {
    platform::Random random;
    ShakeRecord shake;
    shake.active = 1;
    shake.frames = 6;
    shake.amplitudeX = 8;
    shake.amplitudeY = 3;
    shake.endX = 2;
    shake.endY = -1;
    IntPair offset;
    for (int frame = 0; frame < 6; ++frame) {
        CSceneSlots::StepShake(shake, offset, random);
        if (frame % 2 == 0) {
            EXPECT_EQ(offset, (IntPair{0, 0})) << frame;
        } else {
            // Only x must differ from 0 here; y may come out as 0.
            EXPECT_NE(offset.x, 0) << frame;
            EXPECT_LE(std::abs(offset.x), 8) << frame;
            EXPECT_LE(std::abs(offset.y), 3) << frame;
        }
    }
    CSceneSlots::StepShake(shake, offset, random);
    EXPECT_EQ(offset, (IntPair{2, -1}));
    EXPECT_EQ(shake.active, 0);
}

}  // namespace
