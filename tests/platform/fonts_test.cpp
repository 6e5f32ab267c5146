// The font service's own rules, on the synthetic rasteriser: masks kept and told apart, the
// turn at 2700, heights that draw nothing.

#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::FontSpec;
using platform::GlyphMask;

constexpr platform::CharCode kWide = 0x82A0;  // あ

// The mask as rows of '#' and '.', in the cell's coordinates over `w` x `h`.
std::vector<std::string> Picture(const GlyphMask& m, int w, int h) {
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (m.InkAt(x - m.left, y - m.top))
                rows[y][x] = '#';
        }
    }
    return rows;
}

TEST(TurnClockwise, TheCellsTopEdgeBecomesItsRightEdge) {
    // An L in a cell 4 wide and 4 high, clear of the bottom row: the stem on the left, the foot
    // along its bottom.
    GlyphMask upright;
    upright.left = 1, upright.top = 0, upright.width = 2, upright.height = 3, upright.advance = 4;
    upright.ink = {1, 0,  //
                   1, 0,  //
                   1, 1};
    const GlyphMask turned = platform::TurnClockwise(upright, 4);
    EXPECT_EQ(turned.advance, 4);
    EXPECT_EQ(Picture(turned, 4, 4), (std::vector<std::string>{"....",  //
                                                               ".###",  //
                                                               ".#..",  //
                                                               "...."}));
}

TEST(FontService, MasksAreKeptPerFaceSizeWeightAndTurn) {
    auto fonts = platform::MakeSyntheticFonts();
    const FontSpec base{"Synthetic Gothic", 20, 400, 0};
    const GlyphMask* first = fonts->Glyph(base, kWide);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts->Glyph(base, kWide), first);

    const FontSpec others[] = {
        {"Synthetic Gothic", 21, 400, 0},
        {"Synthetic Gothic", 20, 700, 0},
        {"Synthetic Gothic", 20, 400, 2700},
    };
    for (const FontSpec& other : others) {
        const GlyphMask* m = fonts->Glyph(other, kWide);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m, first);
        EXPECT_NE(m->serial, first->serial);
    }
    EXPECT_NE(fonts->Glyph(base, 0x82A2), first);

    const uint64_t serial = first->serial;
    fonts->ForgetGlyphs();
    EXPECT_NE(fonts->Glyph(base, kWide)->serial, serial);
}

TEST(FontService, HeightsOutsideTheRangeDrawNothing) {
    auto fonts = platform::MakeSyntheticFonts();
    for (int height : {0, -5, platform::kMaxGlyphHeight + 1})
        EXPECT_EQ(fonts->Glyph(FontSpec{"", height, 400, 0}, kWide), nullptr) << height;
    EXPECT_NE(fonts->Glyph(FontSpec{"", platform::kMaxGlyphHeight, 400, 0}, 'A'), nullptr);
}

TEST(SyntheticFonts, TheBlockKeepsItsShapeTurnedAndBold) {
    auto fonts = platform::MakeSyntheticFonts();
    const std::vector<std::string> upright{
        "........",  //
        ".###....",  //
        ".###....",  //
        ".###....",  //
        ".######.",  //
        ".######.",  //
        ".######.",  //
        "........",
    };
    EXPECT_EQ(Picture(*fonts->Glyph(FontSpec{"", 8, 400, 0}, kWide), 8, 8), upright);
    const std::vector<std::string> turned{
        "........",  //
        ".######.",  //
        ".######.",  //
        ".######.",  //
        ".###....",  //
        ".###....",  //
        ".###....",  //
        "........",
    };
    EXPECT_EQ(Picture(*fonts->Glyph(FontSpec{"", 8, 400, 2700}, kWide), 8, 8), turned);
    // Bold widens the block by a pixel on each side.
    EXPECT_EQ(fonts->Glyph(FontSpec{"", 8, 700, 0}, kWide)->width, 8);
    // Half the advance for a one-byte character; blanks have none of the block.
    EXPECT_EQ(fonts->Glyph(FontSpec{"", 8, 400, 0}, 'A')->advance, 4);
    EXPECT_TRUE(fonts->Glyph(FontSpec{"", 8, 400, 0}, ' ')->ink.empty());
    EXPECT_TRUE(fonts->Glyph(FontSpec{"", 8, 400, 0}, 0x8140)->ink.empty());
}

}  // namespace
