// Message text with the system's Japanese face, and its peers in the same run:
//
// - BM_DrawTextPage: 400 characters of message text (smoothed, bold, 24 pixels) drawn into a
//   1024 x 768 8888 surface and its alpha plane, every glyph already kept. The surface is cleared
//   before each page, outside the timing, as a message window clears its text surface.
// - BM_PixmanGlyphsPage: the same coverage masks at the same positions through pixman's glyph
//   cache and pixman_composite_glyphs (OVER) onto the same cleared pixels.
// - BM_FirstGlyph: a character met for the first time: rasterised at twice the size, kept, and
//   its look worked out.
// - BM_FreeTypeRenderGlyph: FreeType loading and rendering the same character at the same size
//   with the same emboldening and load flags.
//
// Goals: the page at least as fast as pixman's, the first glyph within 1.5 times FreeType's.
// Measured in one run (RelWithDebInfo, medians of 12 repetitions interleaved at random, the
// shared build machine under a load of about 20 on 15 cores, so single figures swing by a third):
// page 293 us against pixman's 377 us; first glyph 43.3 us against FreeType's 31.8 us (1.36
// times).

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <pixman.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "presentation/glyph_looks.h"
#include "presentation/text_renderer.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kCell = 24;
constexpr int kLines = 10;
const char* const kFace = "IPAGothic";

// Forty characters of a message, as the game's scripts hold them.
const std::string kLine = platform::Utf8ToCp932(
    "「今日は、いい天気ですね。」と彼女は言った。窓の外には桜の花が静かに散っている。");

struct Page {
    Page() {
        backend.SetFonts(platform::MakeSystemFonts());
        backend.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
        GetDirectDrawManager().Init(0, 0);
        GetDirectDrawManager().CreatePrimarySurface(primary);
        renderer.Init(nullptr);
        renderer.SetFace(kFace);
        renderer.SetCharSize(kCell, kCell);
        renderer.SetWeight(7);
        renderer.SetStyle(2);
        surface.Create(kW, kH, kSystemMemory);
    }
    ~Page() { GetDirectDrawManager().ClearSurfaces(); }

    // A message is drawn into its cleared text surface: black and transparent.
    void Clear() {
        surface.Fill(0, 0, 0);
        surface.GetAlphaPlane()->Fill(0);
    }

    void Draw() {
        for (int line = 0; line < kLines; ++line) {
            renderer.SetPos(32, 40 + line * (kCell + 8));
            renderer.DrawText(surface, kLine);
        }
    }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    CDirectDrawSurface primary;
    CTextRenderer renderer;
    CDirectDrawSurface surface;
};

int CharacterCount() {
    int n = 0;
    for (size_t i = 0; i < kLine.size(); i += platform::CharLength(kLine, i))
        ++n;
    return n * kLines;
}

void BM_DrawTextPage(benchmark::State& state) {
    Page page;
    page.Draw();  // every glyph kept
    for (auto _ : state) {
        state.PauseTiming();
        page.Clear();
        state.ResumeTiming();
        page.Draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CharacterCount());
}
BENCHMARK(BM_DrawTextPage)->Unit(benchmark::kMicrosecond);

void BM_PixmanGlyphsPage(benchmark::State& state) {
    Page page;
    auto fonts = platform::MakeSystemFonts();
    const platform::FontSpec doubled{kFace, 2 * kCell, 700, 0};
    // The coverage the renderer blends, as a8 images in pixman's glyph cache.
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    pixman_glyph_cache_freeze(cache);
    for (int line = 0; line < kLines; ++line) {
        int x = 32;
        for (size_t i = 0; i < kLine.size();) {
            const size_t n = platform::CharLength(kLine, i);
            const auto code = static_cast<platform::CharCode>(static_cast<uint8_t>(kLine[i]) << 8 |
                                                              static_cast<uint8_t>(kLine[i + 1]));
            const platform::GlyphMask* mask = fonts->Glyph(doubled, code);
            void* key = reinterpret_cast<void*>(static_cast<uintptr_t>(code));
            const void* glyph = pixman_glyph_cache_lookup(cache, nullptr, key);
            if (!glyph) {
                const text::CoverageLook look = text::MakeCoverageLook(*mask, text::Kernel::k16);
                pixman_image_t* image =
                    pixman_image_create_bits(PIXMAN_a8, look.width, look.height, nullptr, 0);
                auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(image));
                const int stride = pixman_image_get_stride(image);
                for (int r = 0; r < look.height; ++r) {
                    for (int c = 0; c < look.width; ++c) {
                        bits[r * stride + c] = look.pixels[static_cast<size_t>(r) * look.width + c];
                    }
                }
                glyph =
                    pixman_glyph_cache_insert(cache, nullptr, key, -look.left, -look.top, image);
                pixman_image_unref(image);
            }
            glyphs.push_back(pixman_glyph_t{x, 40 + line * (kCell + 8), glyph});
            x += kCell;
            i += n;
        }
    }
    pixman_glyph_cache_thaw(cache);
    uint8_t* pixels = page.surface.Lock();
    pixman_image_t* dest = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(pixels), page.surface.GetPitch());
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* source = pixman_image_create_solid_fill(&white);
    pixman_box32_t extents;
    pixman_glyph_get_extents(cache, static_cast<int>(glyphs.size()), glyphs.data(), &extents);
    for (auto _ : state) {
        state.PauseTiming();
        page.Clear();
        state.ResumeTiming();
        pixman_composite_glyphs(PIXMAN_OP_OVER, source, dest, PIXMAN_a8, 0, 0, extents.x1,
                                extents.y1, extents.x1, extents.y1, extents.x2 - extents.x1,
                                extents.y2 - extents.y1, cache, static_cast<int>(glyphs.size()),
                                glyphs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
    pixman_image_unref(source);
    pixman_image_unref(dest);
    pixman_glyph_cache_destroy(cache);
}
BENCHMARK(BM_PixmanGlyphsPage)->Unit(benchmark::kMicrosecond);

// 漢 in CP932 and in Unicode.
constexpr platform::CharCode kKanji = 0x8ABF;
constexpr FT_ULong kKanjiUnicode = 0x6F22;

void BM_FirstGlyph(benchmark::State& state) {
    auto fonts = platform::MakeSystemFonts();
    const platform::FontSpec doubled{kFace, 2 * kCell, 700, 0};
    fonts->Glyph(doubled, kKanji);  // the face and its size opened
    for (auto _ : state) {
        fonts->ForgetGlyphs();
        const platform::GlyphMask* mask = fonts->Glyph(doubled, kKanji);
        text::CoverageLook look = text::MakeCoverageLook(*mask, text::Kernel::k16);
        benchmark::DoNotOptimize(look.pixels.data());
    }
}
BENCHMARK(BM_FirstGlyph)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRenderGlyph(benchmark::State& state) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFace));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    if (FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    // The same em and emboldening as the system fonts give a 48-pixel cell.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double cell = os2->usWinAscent + os2->usWinDescent;
    FT_Set_Char_Size(face, 0, std::lround(64.0 * 2 * kCell * face->units_per_EM / cell), 72, 72);
    const FT_Pos strength =
        (FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24 + 63) & ~63;
    for (auto _ : state) {
        FT_Load_Char(face, kKanjiUnicode, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
        FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}
BENCHMARK(BM_FreeTypeRenderGlyph)->Unit(benchmark::kMicrosecond);

}  // namespace
