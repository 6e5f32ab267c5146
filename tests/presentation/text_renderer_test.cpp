// The renderer with the synthetic rasteriser, so that every pixel is known. Its glyph for a
// two-byte character at height h is the block [h/8, h - h/8) x [h/8, h - h/8) of the cell
// without its top-right quarter; at height 20 that is [2, 18) x [2, 18) less x >= 10, y < 10,
// and the doubled rendering of the smoothed looks is [5, 35) x [5, 35) less u >= 20, v < 20.

#include "presentation/text_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/engine/screen_formats.h"

namespace {

using pixel::Rgb;
using FormatCase = engine_testing::ScreenFormat;

std::vector<FormatCase> Formats() {
    std::vector<FormatCase> formats = engine_testing::kDrawableScreenFormats;
    formats.push_back({{8, 0, 0, 0}, pixel::kCodeNone});  // surfaces are 24-bit pictures
    return formats;
}

std::string FormatName(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.code == 0 ? std::string("Picture") : "Code" + std::to_string(info.param.code);
}

const std::string kA = platform::Utf8ToCp932("あ");
const std::string kI = platform::Utf8ToCp932("い");

constexpr Rgb kOrange{255, 128, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

Rgb PixelAt(CDirectDrawSurface& s, int x, int y) {
    const uint8_t* row = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch();
    return pixel::Dispatch(s.GetPixelFormat(), Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(row + x * decltype(traits)::kBytes);
    });
}
int AlphaAt(CDirectDrawSurface& s, int x, int y) {
    return s.GetAlphaPlane()->GetRow(y)[x];
}

class TextRendererTest : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        backend_ = &platform::headless::InstallHeadless();
        backend_->presenter().SetPixelLayout(GetParam().layout);
        ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
        ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary_), 0);
        ASSERT_EQ(GetDirectDrawManager().GetPixelFormatCode(), GetParam().code);
        renderer_.Init(nullptr);
    }
    void TearDown() override { GetDirectDrawManager().ClearSurfaces(); }

    int Code() const { return GetParam().code; }

    std::unique_ptr<CDirectDrawSurface> Surface(int w, int h, Rgb fill = {}, uint8_t alpha = 0) {
        auto s = std::make_unique<CDirectDrawSurface>();
        EXPECT_EQ(s->Create(w, h, kSystemMemory), 0);
        s->Fill(fill.r, fill.g, fill.b);
        s->GetAlphaPlane()->Fill(alpha);
        return s;
    }

    // What the format keeps of a colour.
    Rgb Stored(Rgb c) const {
        uint8_t bytes[4] = {};
        return pixel::Dispatch(Code(), Rgb{}, [&](auto traits) {
            decltype(traits)::Store(bytes, c);
            return decltype(traits)::Load(bytes);
        });
    }
    // Half of a colour, field by field as the format holds it.
    Rgb HalfOf(Rgb c) const {
        return pixel::Dispatch(Code(), Rgb{}, [&](auto traits) {
            using F = decltype(traits);
            if constexpr (F::kBytes == 2) {
                const pixel::Fields f = F::Split(F::Pack(c));
                return F::Unpack(F::Join(pixel::Fields{f.r / 2, f.g / 2, f.b / 2}));
            } else {
                return Rgb{static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                           static_cast<uint8_t>(c.b / 2)};
            }
        });
    }
    static std::vector<uint8_t> Bytes(CDirectDrawSurface& s) {
        std::vector<uint8_t> out;
        const int rowBytes = s.GetWidth() * pixel::BytesPerPixel(s.GetPixelFormat());
        for (int y = 0; y < s.GetHeight(); ++y) {
            const uint8_t* row = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch();
            out.insert(out.end(), row, row + rowBytes);
        }
        const CAlphaPlane& a = *s.GetAlphaPlane();
        out.insert(out.end(), a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight());
        return out;
    }

    platform::headless::HeadlessBackend* backend_ = nullptr;
    CDirectDrawSurface primary_;
    CTextRenderer renderer_;
};

TEST_P(TextRendererTest, CharactersStandOnTheFixedAdvance) {
    auto s = Surface(120, 30);
    renderer_.SetPos(3, 4);
    ASSERT_TRUE(renderer_.DrawText(*s, kA + kI + "A" + kA));
    // Cells at x, x + 20, x + 40 (a one-byte character is half a cell) and x + 50; the ink
    // begins two pixels into each.
    for (int cellX : {3, 23, 43, 53}) {
        SCOPED_TRACE(cellX);
        EXPECT_EQ(AlphaAt(*s, cellX + 1, 4 + 15), 0);
        EXPECT_EQ(AlphaAt(*s, cellX + 2, 4 + 15), 255);
        EXPECT_EQ(PixelAt(*s, cellX + 2, 4 + 15), Stored(kWhite));
    }
    // The drawing call leaves the position as it found it.
    EXPECT_EQ(renderer_.GetX(), 3);
    EXPECT_EQ(renderer_.GetY(), 4);
}

TEST_P(TextRendererTest, TheFirstCellMustLieStrictlyInside) {
    struct Case {
        int x, y;
        bool drawn;
    } const cases[] = {
        {100 - 21, 0, true}, {100 - 20, 0, false}, {0, 40 - 21, true},
        {0, 40 - 20, false}, {-1, 0, false},       {0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto s = Surface(100, 40);
        const std::vector<uint8_t> before = Bytes(*s);
        renderer_.SetPos(c.x, c.y);
        EXPECT_EQ(renderer_.DrawText(*s, kA), c.drawn);
        EXPECT_EQ(Bytes(*s) != before, c.drawn);
    }
}

TEST_P(TextRendererTest, SmallCellsDrawPlainThroughDrawTextButSmoothedThroughDrawTextOpaque) {
    renderer_.SetCharSize(12, 12);
    const auto draw = [&](int style, bool opaque) {
        auto s = Surface(40, 20);
        renderer_.SetStyle(style);
        renderer_.SetPos(2, 2);
        opaque ? renderer_.DrawTextOpaque(*s, kA) : renderer_.DrawText(*s, kA);
        return Bytes(*s);
    };
    EXPECT_EQ(draw(2, false), draw(0, false));
    EXPECT_NE(draw(2, true), draw(0, true));
    renderer_.SetCharSize(13, 13);
    EXPECT_NE(draw(2, false), draw(0, false));
}

// Pixels of row 14 at the right edge of the block: column 17 has coverage 11 of 16 (a = 175)
// and a 2x2 block of two ink and two rim subpixels; column 18 is the dark rim; column 10 lies
// fully inside a stroke.
// The display formats, and the 24-bit picture with its own smoothing kernel.
class DisplayFormatTest : public TextRendererTest {};
class PictureTest : public TextRendererTest {};

TEST_P(DisplayFormatTest, SmoothingBlendsByCoverageOverTheTargetsAlpha) {
    // t = (255 - a) x A0 / 255; colour (target t + text a) / (t + a); alpha t + a.
    struct Case {
        const char* name;
        uint8_t targetAlpha;
        int column;
        int t, a;
    } const cases[] = {
        {"full coverage over half alpha", 128, 10, 0, 255},
        {"edge over transparent", 0, 17, 0, 175},
        {"edge over opaque", 255, 17, 80, 175},
        {"edge over half alpha", 128, 17, 40, 175},
        {"edge over nearly opaque", 250, 17, 78, 175},
        {"outside the stroke", 77, 19, 77, 0},
    };
    renderer_.SetStyle(2);
    renderer_.SetColor(kOrange.r, kOrange.g, kOrange.b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Surface(60, 30, kBlue, c.targetAlpha);
        ASSERT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_EQ(AlphaAt(*s, c.column, 14), c.t + c.a);
        const Rgb d = Stored(kBlue);
        const auto mix = [&](int dv, int tv) {
            return static_cast<uint8_t>((dv * c.t + tv * c.a) / (c.t + c.a));
        };
        EXPECT_EQ(PixelAt(*s, c.column, 14),
                  Stored(Rgb{mix(d.r, kOrange.r), mix(d.g, kOrange.g), mix(d.b, kOrange.b)}));
    }
}

TEST_P(PictureTest, SmoothsWithTheSmallerKernel) {
    renderer_.SetStyle(2);
    auto s = Surface(60, 30);
    ASSERT_TRUE(renderer_.DrawText(*s, kA));
    // At the right edge six of the eight samples are ink: a = 6 x 255 / 8.
    EXPECT_EQ(AlphaAt(*s, 17, 14), 191);
    EXPECT_EQ(AlphaAt(*s, 10, 14), 255);
}

// Rim greys per format, and the ink-and-rim pixel they make with white text.
struct RimCase {
    int code;
    Rgb edge;  // (2 white + 2 rim) / 4, read back
};

TEST_P(TextRendererTest, OutlinedLooksAverageInkRimAndBlack) {
    const RimCase rims[] = {
        {8888, Rgb{212, 212, 212}},  // rim 170
        {888, Rgb{191, 191, 191}},   // rim 128
        {0, Rgb{191, 191, 191}},
        {565, Rgb{184, 188, 184}},  // fields (62 + 30) / 4 and (126 + 62) / 4
        {555, Rgb{184, 184, 184}},
    };
    Rgb edge{};
    for (const RimCase& r : rims) {
        if (r.code == Code())
            edge = r.edge;
    }
    {
        SCOPED_TRACE("outlined");
        renderer_.SetStyle(3);
        auto s = Surface(60, 30, kBlue, 0);
        ASSERT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_EQ(PixelAt(*s, 17, 14), edge);
        EXPECT_EQ(AlphaAt(*s, 17, 14), 255);
        EXPECT_EQ(PixelAt(*s, 18, 14), Rgb{});  // the dark rim, opaque
        EXPECT_EQ(AlphaAt(*s, 18, 14), 255);
        EXPECT_EQ(PixelAt(*s, 19, 14), Stored(kBlue));
        EXPECT_EQ(AlphaAt(*s, 19, 14), 0);
    }
    {
        SCOPED_TRACE("outlined and smoothed");
        renderer_.SetStyle(4);
        auto s = Surface(60, 30, kBlue, 0);
        ASSERT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_EQ(PixelAt(*s, 18, 14), Rgb{});
        EXPECT_EQ(AlphaAt(*s, 18, 14), 6 * 255 / 8);  // rim flags at 35 and 36, not 37
        EXPECT_EQ(AlphaAt(*s, 10, 14), 255);
        EXPECT_EQ(AlphaAt(*s, 19, 14), 0);
    }
    {
        SCOPED_TRACE("outlined and smoothed, opaque");
        renderer_.SetStyle(4);
        auto s = Surface(60, 30, Rgb{200, 200, 200}, 0);
        ASSERT_TRUE(renderer_.DrawTextOpaque(*s, kA));
        EXPECT_EQ(PixelAt(*s, 17, 14), edge);
        // Two subpixels of dark rim, two of the target: half the target.
        EXPECT_EQ(PixelAt(*s, 18, 14), HalfOf(Rgb{200, 200, 200}));
        EXPECT_EQ(PixelAt(*s, 19, 14), Stored(Rgb{200, 200, 200}));
        EXPECT_EQ(AlphaAt(*s, 17, 14), 0);  // colour only
    }
}

TEST_P(TextRendererTest, OpaqueWritersMixIntoTheColourOnly) {
    auto s = Surface(60, 30);
    renderer_.SetStyle(2);
    ASSERT_TRUE(renderer_.DrawTextOpaque(*s, kA));
    // Coverage 11 of 16 on surfaces; the picture mixes 6 of 8.
    const int level = Code() == pixel::kCodeNone ? 255 * 6 / 8 : 255 * 11 / 16;
    const Rgb mixed = PixelAt(*s, 17, 14);
    EXPECT_NEAR(mixed.r, level, 8);
    EXPECT_EQ(PixelAt(*s, 10, 14), Stored(kWhite));
    EXPECT_EQ(AlphaAt(*s, 10, 14), 0);

    // Outlined: ink in the colour, a black ring of one pixel round it.
    auto ringed = Surface(60, 30, kBlue);
    renderer_.SetStyle(3);
    ASSERT_TRUE(renderer_.DrawTextOpaque(*ringed, kA));
    EXPECT_EQ(PixelAt(*ringed, 17, 14), Stored(kWhite));
    EXPECT_EQ(PixelAt(*ringed, 18, 14), Rgb{});
    EXPECT_EQ(PixelAt(*ringed, 1, 14), Rgb{});
    EXPECT_EQ(PixelAt(*ringed, 19, 14), Stored(kBlue));
    EXPECT_EQ(AlphaAt(*ringed, 17, 14), 0);
}

TEST_P(TextRendererTest, WritersClipAtEveryEdgeAndKeepTheSpareRows) {
    for (int style : {0, 2, 3, 4}) {
        SCOPED_TRACE(style);
        renderer_.SetStyle(style);
        // Past the right edge: a string drawn on, its last cells beyond the surface, whose rows
        // have no padding. A row's first pixels must not receive what falls off the row above.
        for (bool opaque : {false, true}) {
            auto s = Surface(16 * 3, 30, kBlue);
            renderer_.SetPos(16 * 3 - 21, 2);
            ASSERT_TRUE(opaque ? renderer_.DrawTextOpaque(*s, kA + kA + kA)
                               : renderer_.DrawText(*s, kA + kA + kA));
            for (int y = 0; y < 30; ++y) {
                EXPECT_EQ(PixelAt(*s, 0, y), Stored(kBlue)) << y;
                EXPECT_EQ(AlphaAt(*s, 0, y), 0) << y;
            }
        }
        // Past the bottom and beyond the top-left corner, through the call that tests nothing.
        auto t = Surface(40, 12);
        for (const auto& [x, y] : {std::pair{5, 4}, std::pair{-7, -6}}) {
            renderer_.SetPos(x, y);
            ASSERT_TRUE(renderer_.DrawTextOpaque(*t, kA));
        }
        DeviceContext dc;
        ASSERT_EQ(t->GetDC(&dc), 0);
        const int rowBytes = 40 * pixel::BytesPerPixel(Code());
        for (int y = 12; y < 14; ++y) {
            const uint8_t* row = dc.bits + static_cast<ptrdiff_t>(y) * dc.pitch;
            EXPECT_EQ(std::count(row, row + rowBytes, 0), rowBytes) << "spare row " << y;
        }
        EXPECT_NE(PixelAt(*t, 5 + 2, 11), Rgb{}) << "drawn down to the last row";
    }
    renderer_.SetPos(0, 0);
}

TEST_P(TextRendererTest, NarrowSurfacesWithPaddedRowsDrawAsWideOnes) {
    for (int style : {0, 2, 3, 4}) {
        for (int width : {29, 37, 45}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " width " << width);
            renderer_.SetStyle(style);
            renderer_.SetPos(3, 2);
            auto narrow = Surface(width, 28, kBlue, 40);
            auto wide = Surface(64, 28, kBlue, 40);
            ASSERT_TRUE(renderer_.DrawText(*narrow, kA));
            ASSERT_TRUE(renderer_.DrawText(*wide, kA));
            renderer_.DrawTextOpaque(*narrow, kI);
            renderer_.DrawTextOpaque(*wide, kI);
            for (int y = 0; y < 28; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(PixelAt(*narrow, x, y), PixelAt(*wide, x, y)) << x << "," << y;
                    ASSERT_EQ(AlphaAt(*narrow, x, y), AlphaAt(*wide, x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST_P(TextRendererTest, AlphaWritesKeepInsideTheAlphaPlane) {
    for (int style : {0, 2, 3, 4}) {
        SCOPED_TRACE(style);
        renderer_.SetStyle(style);
        auto s = Surface(60, 30, kBlue);
        CAlphaPlane& plane = *s->GetAlphaPlane();
        plane.Destroy();
        ASSERT_EQ(plane.Create(12, 12), 0);
        ASSERT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_EQ(plane.GetRow(5)[5], 255);
        EXPECT_EQ(PixelAt(*s, 14, 14), Stored(kBlue)) << "beyond the plane";
        // Without a plane there is nothing to draw with.
        plane.Destroy();
        const std::vector<uint8_t> before = Bytes(*s);
        ASSERT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_EQ(Bytes(*s), before);
    }
}

TEST_P(TextRendererTest, StylesOneAndFiveDrawNothing) {
    for (int style : {1, 5}) {
        SCOPED_TRACE(style);
        ASSERT_EQ(renderer_.SetStyle(style), 1);
        auto s = Surface(60, 30, kBlue, 9);
        const std::vector<uint8_t> before = Bytes(*s);
        EXPECT_TRUE(renderer_.DrawText(*s, kA));
        EXPECT_TRUE(renderer_.DrawTextOpaque(*s, kA));
        EXPECT_EQ(Bytes(*s), before);
    }
}

TEST_P(TextRendererTest, AZeroCellAndALongStringAreBounded) {
    auto s = Surface(1100, 40);
    const std::vector<uint8_t> before = Bytes(*s);
    renderer_.SetCharSize(20, 0);
    EXPECT_TRUE(renderer_.DrawText(*s, kA));
    EXPECT_TRUE(renderer_.DrawTextOpaque(*s, kA));
    EXPECT_EQ(Bytes(*s), before);

    // Cells of 2 x 16: a one-byte character advances one pixel and inks columns 2 and 3 of its
    // box, so character k inks column k + 3 at the most.
    renderer_.SetCharSize(2, 16);
    ASSERT_TRUE(renderer_.DrawText(*s, std::string(1100, 'A')));
    EXPECT_EQ(AlphaAt(*s, 1023 + 3, 8), 255);
    EXPECT_EQ(AlphaAt(*s, 1024 + 3, 8), 0);
}

TEST_P(TextRendererTest, TheTurnAtTwoSeventyIsClockwise) {
    renderer_.SetAngle(270);
    EXPECT_EQ(renderer_.GetEscapement(), 2700);
    auto s = Surface(60, 30);
    ASSERT_TRUE(renderer_.DrawText(*s, kA));
    // Upright the top-right quarter is empty; turned clockwise it is the bottom-right one.
    EXPECT_EQ(AlphaAt(*s, 5, 5), 255);
    EXPECT_EQ(AlphaAt(*s, 14, 5), 255);
    EXPECT_EQ(AlphaAt(*s, 5, 14), 255);
    EXPECT_EQ(AlphaAt(*s, 14, 14), 0);
    renderer_.SetAngle(0);
    auto upright = Surface(60, 30);
    ASSERT_TRUE(renderer_.DrawText(*upright, kA));
    EXPECT_EQ(AlphaAt(*upright, 14, 5), 0);
    EXPECT_EQ(AlphaAt(*upright, 14, 14), 255);
}

TEST_P(TextRendererTest, ASurfaceWithoutPixelsDrawsNothing) {
    CDirectDrawSurface empty;
    renderer_.SetPos(0, 0);
    EXPECT_FALSE(renderer_.DrawText(empty, kA));  // no cell lies inside nothing
    EXPECT_TRUE(renderer_.DrawTextOpaque(empty, kA));
}

INSTANTIATE_TEST_SUITE_P(Formats, TextRendererTest, testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Formats, DisplayFormatTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);
INSTANTIATE_TEST_SUITE_P(Picture, PictureTest, testing::Values(Formats().back()), FormatName);

// The 32-bit message look runs eight and four pixels at a time; whatever the grouping a cell's
// position gives, it must draw what the one-pixel-at-a-time 24-bit writer draws.
TEST(TextRendererGroups, TheGroupedBlendDrawsWhatThePixelBlendDraws) {
    auto& backend = platform::headless::InstallHeadless();
    CTextRenderer r;
    r.Init(nullptr);
    r.SetStyle(2);
    r.SetColor(kOrange.r, kOrange.g, kOrange.b);
    // Over the text's own colour every mix is a whole number, which rounding must not lose (at
    // alpha 1 and 5 the divisors 47 and 82 come out just below it).
    for (const auto& [target, targetAlpha] : {std::pair{kBlue, 0}, std::pair{kBlue, 128},
                                              std::pair{kOrange, 1}, std::pair{kOrange, 5}}) {
        // Cells whose rows of coverage are 16, 18, 20 and 22 pixels wide, at every offset.
        for (int x = 0; x < 9 * 4; ++x) {
            const int size = 20 + 2 * (x / 9);
            r.SetCharSize(size, size);
            SCOPED_TRACE(testing::Message()
                         << "alpha " << targetAlpha << " x " << x % 9 << " size " << size);
            CDirectDrawSurface grouped, single;
            for (auto [s, code] : {std::pair{&grouped, 8888}, std::pair{&single, 888}}) {
                ASSERT_EQ(s->CreateSurface(&backend.presenter(), 80, 34, kSystemMemory, code), 0);
                s->Fill(target.r, target.g, target.b);
                s->GetAlphaPlane()->Fill(static_cast<uint8_t>(targetAlpha));
                r.SetPos(x % 9, 3);
                ASSERT_TRUE(r.DrawText(*s, kA + kI));
            }
            for (int y = 0; y < 34; ++y) {
                for (int px = 0; px < 80; ++px) {
                    ASSERT_EQ(PixelAt(grouped, px, y), PixelAt(single, px, y)) << px << "," << y;
                    ASSERT_EQ(AlphaAt(grouped, px, y), AlphaAt(single, px, y)) << px << "," << y;
                }
            }
        }
    }
}

// --- state ---------------------------------------------------------------------------------------

TEST(TextRendererState, SettersClampAndInitSetsTheDefaults) {
    platform::headless::InstallHeadless();
    CTextRenderer r;
    r.Init(nullptr);
    EXPECT_EQ(r.GetFace(), platform::Utf8ToCp932("ＭＳ ゴシック"));
    EXPECT_EQ(r.GetFace().size(), 13u);
    EXPECT_EQ(r.GetColor(), kWhite);
    EXPECT_EQ(r.GetWeight(), 400);
    EXPECT_EQ(r.GetCharWidth(), 20);
    EXPECT_EQ(r.GetCharHeight(), 20);
    EXPECT_EQ(r.GetStyle(), 0);

    r.SetColor(300, -5, 128);
    EXPECT_EQ(r.GetColor(), (Rgb{255, 0, 128}));
    const std::pair<int, int> weights[] = {{15, 1000}, {-3, 0}, {7, 700}};
    for (const auto& [n, weight] : weights) {
        r.SetWeight(n);
        EXPECT_EQ(r.GetWeight(), weight) << n;
    }
    r.SetCharSize(-4, -1);
    EXPECT_EQ(r.GetCharWidth(), 0);
    EXPECT_EQ(r.GetCharHeight(), 0);
    EXPECT_EQ(r.SetStyle(6), 0);
    EXPECT_EQ(r.SetStyle(-1), 0);
    EXPECT_EQ(r.GetStyle(), 0);
    r.SetFace(std::string(300, 'x'));
    EXPECT_EQ(r.GetFace().size(), 259u);
}

LogFont Face(const char* name, uint8_t charSet = CTextRenderer::kShiftJisCharset) {
    LogFont f;
    f.charSet = charSet;
    platform::CopyBounded(f.faceName, name);
    return f;
}

std::vector<std::string> Names(const CTextRenderer& r, bool vertical) {
    std::vector<std::string> names;
    const int n = vertical ? r.GetVerticalFaceCount() : r.GetHorizontalFaceCount();
    for (int i = 0; i < n; ++i) {
        const LogFont& f = vertical ? r.GetVerticalFace(i) : r.GetHorizontalFace(i);
        names.emplace_back(platform::FieldText(f.faceName));
    }
    return names;
}

TEST(TextRendererState, EnumeratedFacesGoToTheirListInOrder) {
    CTextRenderer r;
    EXPECT_EQ(r.EnumFontProc(Face("@Second"), 4), 1);
    r.EnumFontProc(Face("@Third"), 4);
    r.EnumFontProc(Face("First"), 4);
    r.EnumFontProc(Face("Raster"), 1);    // not TrueType
    r.EnumFontProc(Face("Latin", 0), 4);  // not Shift-JIS
    r.EnumFontProc(Face("@Fourth"), 4 | 2);
    EXPECT_EQ(Names(r, false), (std::vector<std::string>{"First"}));
    EXPECT_EQ(Names(r, true), (std::vector<std::string>{"@Second", "@Third", "@Fourth"}));
}

TEST(TextRendererState, InitListsEachFaceWithItsVerticalTwin) {
    platform::headless::InstallHeadless();
    CTextRenderer r;
    r.Init(nullptr);
    EXPECT_EQ(Names(r, false), (std::vector<std::string>{"Synthetic Gothic", "Synthetic Mincho"}));
    EXPECT_EQ(Names(r, true), (std::vector<std::string>{"@Synthetic Gothic", "@Synthetic Mincho"}));
}

// A machine without a single Japanese face.
class NoJapaneseFonts : public platform::FontService {
public:
    std::vector<std::string> JapaneseFaces() override { return {}; }

protected:
    int ResolveFace(std::string_view, bool) override { return -1; }
    bool Rasterise(int, int, bool, platform::CharCode, platform::GlyphMask*) override {
        return false;
    }
};

TEST(TextRendererState, WithoutAJapaneseFaceInitSaysSoOnceAndTextDrawsNothing) {
    auto& backend = platform::headless::InstallHeadless();
    backend.SetFonts(std::make_unique<NoJapaneseFonts>());
    ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
    CDirectDrawSurface primary;
    ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary), 0);
    g_ErrorLog().Write("before");
    CTextRenderer r;
    EXPECT_EQ(r.Init(nullptr), 1);
    EXPECT_NE(g_ErrorLog().GetLastMessage().find("CTextRenderer::Init"), std::string::npos);
    EXPECT_EQ(r.GetHorizontalFaceCount(), 0);
    g_ErrorLog().Write("after");
    r.Init(nullptr);  // the faces are listed once
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), "after");

    CDirectDrawSurface s;
    ASSERT_EQ(s.Create(60, 30, kSystemMemory), 0);
    for (int style : {0, 2, 3, 4}) {
        r.SetStyle(style);
        EXPECT_TRUE(r.DrawText(s, kA));
        EXPECT_TRUE(r.DrawTextOpaque(s, kA));
    }
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(s.GetAlphaPlane()->GetRow(y)[x], 0);
    }
    GetDirectDrawManager().ClearSurfaces();
}

TEST(TextRendererState, CharactersComeFromTheBackendInUse) {
    platform::headless::HeadlessBackend* backend = &platform::headless::InstallHeadless();
    CTextRenderer r;
    r.Init(nullptr);
    const auto drawsInk = [&] {
        CDirectDrawSurface s;
        EXPECT_EQ(s.CreateSurface(&backend->presenter(), 60, 30, kSystemMemory, 8888), 0);
        r.DrawText(s, kA);
        return s.GetAlphaPlane()->GetRow(10)[5] != 0;
    };
    EXPECT_TRUE(drawsInk());
    // The backend replaced takes its fonts with it; the new one has no Japanese face.
    backend = &platform::headless::InstallHeadless();
    backend->SetFonts(std::make_unique<NoJapaneseFonts>());
    EXPECT_FALSE(drawsInk());
}

// --- with the system's faces ---
// ----------------------------------------------------------------------

// A message line at 24 pixels, bold: each character's ink stays in its own cell, so nothing is
// cut at the top or bottom and nothing spills into a neighbour; only an outline's rim may reach
// a pixel past a letter that fills its cell.
TEST(TextRendererSystemFonts, AMessageLinePutsInkOnlyInsideEachCell) {
    auto& backend = platform::headless::InstallHeadless();
    backend.SetFonts(platform::MakeSystemFonts());
    backend.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
    ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
    CDirectDrawSurface primary;
    ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary), 0);
    CTextRenderer r;
    r.Init(nullptr);
    if (r.GetHorizontalFaceCount() == 0)
        GTEST_SKIP() << "no Japanese face installed (scripts/deps.sh installs them)";
    r.SetCharSize(24, 24);
    r.SetWeight(7);
    const std::string line = platform::Utf8ToCp932("「今日は、漢字カナ！？」Hgjpqy");
    for (int style : {0, 2, 4}) {
        r.SetStyle(style);
        for (size_t i = 0; i < line.size();) {
            const size_t n = platform::CharLength(line, i);
            SCOPED_TRACE(testing::Message() << "style " << style << " byte " << i);
            CDirectDrawSurface s;
            ASSERT_EQ(s.Create(80, 40, kSystemMemory), 0);
            r.SetPos(8, 8);
            ASSERT_TRUE(r.DrawText(s, line.substr(i, n)));
            const int advance = (n == 2 ? 24 : 12) + (style == 4 ? 1 : 0);
            int inked = 0;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 80; ++x) {
                    if (s.GetAlphaPlane()->GetRow(y)[x] == 0)
                        continue;
                    ++inked;
                    EXPECT_TRUE(x >= 8 && x < 8 + advance && y >= 8 && y < 8 + 24) << x << "," << y;
                }
            }
            EXPECT_GT(inked, 10);
            i += n;
        }
    }
    GetDirectDrawManager().ClearSurfaces();
}

}  // namespace
