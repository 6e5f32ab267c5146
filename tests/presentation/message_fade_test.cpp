// The drawing half of the message engine that needs no fonts: glyph fades composed from a
// pre-rendered text surface, the reveal, and the inline icon list.

#include <gtest/gtest.h>

#include <string>

#include "engine/blit/blitters.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "platform/headless/headless_backend.h"
#include "presentation/message_text.h"

namespace {

using namespace message;

const std::string kA = "\x82\xa0";  // あ

// Reads red alone, which is enough here because blends of a black target and white text have equal
// channels. Dispatch picks the pixel traits from the surface's own format, so the offset x *
// kBytes follows the layout.
int GreyAt(CDirectDrawSurface& s, int x, int y) {
    DeviceContext dc;
    EXPECT_EQ(s.GetDC(&dc), 0);
    const pixel::Rgb rgb = pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
    });
    return rgb.r;
}

class MessageFadeTest : public testing::Test {
protected:
    void SetUp() override {
        auto& backend = platform::headless::InstallHeadless();
        backend.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
        ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
        ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary_), 0);
        ASSERT_EQ(target_.Create(200, 100, kSystemMemory), 0);
        ASSERT_EQ(text_.Create(200, 100, kSystemMemory), 0);
        target_.Fill(0, 0, 0);
        // The rendered text: white everywhere, opaque where the glyphs are.
        text_.Fill(255, 255, 255);
        // Opaque over the whole surface, so the brightness read from the target depends on the
        // glyph's fade and the master alpha alone.
        text_.GetAlphaPlane()->Fill(255);
        buffer_.Clear();
        engine_.Append(buffer_, kA + kA, 400);
    }
    void TearDown() override {
        // Detached from this test's display, which goes with the test.
        GetDirectDrawManager().Init(0, 1);
    }

    // The middle of glyph n on the target.
    int GlyphGrey(int n) {
        const TextPoint at = engine_.GlyphPos(buffer_, n);
        return GreyAt(target_, at.x + 5, at.y + 5);
    }
    // Draws once on a black target, so earlier draws do not add up. DrawFade also moves a started
    // glyph on by one step, so one call stands for one frame.
    void Fade(int master = 255) {
        target_.Fill(0, 0, 0);
        engine_.DrawFade(buffer_, target_, 0, 0, text_, master);
    }

    CDirectDrawSurface primary_, target_, text_;
    CMessageText engine_;
    MessageBuffer buffer_;
};

TEST_F(MessageFadeTest, AStartedGlyphFadesInOverNineFrames) {
    engine_.SetGlyphFade(buffer_, 0, 1);
    // The values follow 255 * (frame + 2) / 10: frame 0 gives 51, frame 3 gives 127 and frame 8
    // the full 255. The tolerance of 2 leaves room for rounding in the blend.
    const int expected[] = {51, 76, 102, 127, 153, 178, 204, 229, 255};
    for (int frame = 0; frame < 9; ++frame) {
        Fade();
        EXPECT_NEAR(GlyphGrey(0), expected[frame], 2) << "frame " << frame;
        EXPECT_EQ(GlyphGrey(1), 0) << "a glyph not started stays hidden";
    }
    EXPECT_EQ(buffer_.glyphs[0].fade, kFadeShown);
    Fade();
    EXPECT_EQ(GlyphGrey(0), 255);
    // Glyph 1 has not started, so the message is not done although glyph 0 is fully shown.
    EXPECT_EQ(engine_.IsFadeDone(buffer_), 0);
}

TEST_F(MessageFadeTest, MasterAlphaScalesAShownMessage) {
    engine_.ShowAll(buffer_);
    Fade(128);
    // Full white at 128 / 255 is about 128, within the tolerance. A low master alpha does not make
    // the fade count as unfinished.
    EXPECT_NEAR(GlyphGrey(0), 127, 2);
    EXPECT_NEAR(GlyphGrey(1), 127, 2);
    EXPECT_EQ(engine_.IsFadeDone(buffer_), 1);
}

TEST_F(MessageFadeTest, ShowAllRevealsOnce) {
    engine_.SetGlyphFade(buffer_, 0, 3);
    EXPECT_EQ(engine_.ShowAll(buffer_), 1);
    // Both glyphs count as revealed, the one in mid-fade included; the second call answers 0
    // because nothing is left to reveal.
    EXPECT_EQ(buffer_.revealed, 2);
    EXPECT_EQ(buffer_.glyphs[0].fade, kFadeShown);
    EXPECT_EQ(engine_.ShowAll(buffer_), 0);
    EXPECT_EQ(engine_.SetGlyphFade(buffer_, 2, 1), 0) << "past the glyphs";
}

TEST_F(MessageFadeTest, HalfWidthGlyphFadesOnlyItsOwnCell) {
    buffer_.Clear();
    engine_.Append(buffer_, "ab", 400);
    engine_.SetGlyphFade(buffer_, 0, kFadeShown);
    Fade();
    const TextPoint second = engine_.GlyphPos(buffer_, 1);
    // A box of full-width size around the first glyph would cover this point and leave it white.
    EXPECT_EQ(GreyAt(target_, second.x + 6, second.y + 5), 0)
        << "the first glyph's box must not reach into the second glyph's cell";
}

TEST_F(MessageFadeTest, RubyFollowsItsBaseGlyph) {
    buffer_.Clear();
    engine_.AppendRuby(buffer_, kA + kA, 400, kA);
    // The ruby is put in mid-fade by hand while its base has not started, so only the state of the
    // base can keep it dark.
    buffer_.ruby[0].fade = 5;
    Fade();
    const TextPoint ruby = engine_.RubyPos(buffer_, 0, 0);
    EXPECT_EQ(GreyAt(target_, ruby.x + 2, ruby.y + 2), 0) << "base glyph not started";
    engine_.ShowAll(buffer_);
    Fade();
    EXPECT_EQ(GreyAt(target_, ruby.x + 2, ruby.y + 2), 255);
}

TEST(MessageIconTest, IconListFromTheDataArchive) {
    // The header is skipped and indices count rows from 0, not by the first column, so "heart" is
    // 0. The blank line ends the list, which is why "after" is not found.
    const std::string table =
        "no,name,file\r\n"
        "1,heart,icon_heart.png\r\n"
        "2,star,icon_star.bmp\r\n"
        "\r\n"
        "3,after,ignored.bmp\r\n";
    const game::ArchiveReader read = [&](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name != "iconlist.csv")
            return false;
        bytes.assign(table.begin(), table.end());
        return true;
    };
    CMessageText engine;
    engine.LoadIconList(read);
    EXPECT_EQ(engine.IconCount(), 2);
    EXPECT_EQ(engine.FindIcon("heart"), 0);
    EXPECT_EQ(engine.FindIcon("star"), 1);
    EXPECT_EQ(engine.FindIcon("after"), -1);
    EXPECT_EQ(engine.FindIcon("Heart"), -1);
    char file[64];
    engine.GetIconFile(1, file, sizeof file);
    EXPECT_EQ(std::string(file), "icon_star.bmp");
    // Index 7 is past the two icons and gives an empty string instead of leaving the earlier name
    // in the buffer.
    engine.GetIconFile(7, file, sizeof file);
    EXPECT_EQ(std::string(file), "");

    MessageBuffer buffer;
    buffer.Clear();
    engine.Append(buffer, kA, 400);
    ASSERT_EQ(engine.AppendIcon(buffer, "star"), 1);
    EXPECT_EQ(buffer.glyphs[1].kind, kIcon);
    EXPECT_EQ(buffer.glyphs[1].icon, 1);
    EXPECT_EQ(buffer.glyphs[1].x, 23);
    engine.AppendIcon(buffer, "none");
    EXPECT_EQ(buffer.glyphs[2].icon, -1);

    // A failed read empties the list rather than keeping the icons loaded before.
    engine.LoadIconList([](std::string_view, std::vector<uint8_t>&) { return false; });
    EXPECT_EQ(engine.IconCount(), 0);
}

}  // namespace
