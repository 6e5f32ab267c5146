// The system's faces, with the Japanese fonts scripts/deps.sh installs (IPAGothic). The cell's
// metrics are checked against the face file's own OS/2 table, read here with FreeType.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/text.h"

namespace {

using platform::FontSpec;
using platform::GlyphMask;

const std::string kGothic = "IPAGothic";

std::vector<platform::CharCode> Codes(const std::string& utf8) {
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    std::vector<platform::CharCode> codes;
    for (size_t i = 0; i < cp932.size();) {
        const size_t n = platform::CharLength(cp932, i);
        codes.push_back(n == 2
                            ? static_cast<platform::CharCode>(static_cast<uint8_t>(cp932[i]) << 8 |
                                                              static_cast<uint8_t>(cp932[i + 1]))
                            : static_cast<uint8_t>(cp932[i]));
        i += n;
    }
    return codes;
}

// Kana, kanji, full-width punctuation and half-width letters with ascenders and descenders.
// "│" reaches from the win ascent down to the face's lowest descent.
const std::vector<platform::CharCode> kLine = Codes("あア漢字。、「」！？ー│Hgjpqy(");

// The cell's ascent and height in font units, the em, and how far above the baseline "H"
// stands (the face raises its Latin letters a little), from the face file itself.
struct WinMetrics {
    int ascent = 0, cell = 0, unitsPerEm = 0, letterFloor = 0;
};

WinMetrics ReadWinMetrics(const std::string& family) {
    WinMetrics m;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    FT_Library library;
    FT_Face face;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FT_Init_FreeType(&library) == 0) {
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) == 0) {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            if (os2) {
                m.ascent = os2->usWinAscent;
                m.cell = os2->usWinAscent + os2->usWinDescent;
                m.unitsPerEm = face->units_per_EM;
            }
            if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE) == 0) {
                FT_BBox box;
                FT_Outline_Get_CBox(&face->glyph->outline, &box);
                m.letterFloor = static_cast<int>(box.yMin);
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return m;
}

class SystemFontsTest : public testing::Test {
protected:
    void SetUp() override {
        fonts_ = platform::MakeSystemFonts();
        faces_ = fonts_->JapaneseFaces();
        if (std::find(faces_.begin(), faces_.end(), kGothic) == faces_.end())
            GTEST_SKIP() << "IPAGothic is not installed (scripts/deps.sh installs it)";
    }

    std::unique_ptr<platform::FontService> fonts_;
    std::vector<std::string> faces_;
};

TEST_F(SystemFontsTest, FacesAreListedOnceEachInByteOrder) {
    EXPECT_TRUE(std::is_sorted(faces_.begin(), faces_.end()));
    EXPECT_EQ(std::adjacent_find(faces_.begin(), faces_.end()), faces_.end());
    for (const std::string& name : faces_)
        EXPECT_NE(name[0], '@') << name;
}

TEST_F(SystemFontsTest, GothicNamesResolveToTheInstalledJapaneseGothic) {
    const platform::CharCode kana = Codes("あ")[0];
    const GlyphMask* gothic = fonts_->Glyph(FontSpec{kGothic, 24, 400, 0}, kana);
    ASSERT_NE(gothic, nullptr);
    ASSERT_FALSE(gothic->ink.empty());
    // The Windows Gothic names, the default face and the vertical twin draw the same glyph.
    for (const char* utf8 : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "", "@ＭＳ ゴシック"}) {
        SCOPED_TRACE(utf8);
        const GlyphMask* m = fonts_->Glyph(FontSpec{platform::Utf8ToCp932(utf8), 24, 400, 0}, kana);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ink, gothic->ink);
        EXPECT_EQ(m->left, gothic->left);
        EXPECT_EQ(m->top, gothic->top);
    }
    // A face that exists but cannot draw Japanese gives way to one that can.
    const GlyphMask* latin = fonts_->Glyph(FontSpec{"DejaVu Sans", 24, 400, 0}, kana);
    ASSERT_NE(latin, nullptr);
    EXPECT_FALSE(latin->ink.empty());
}

TEST_F(SystemFontsTest, TheHeightIsTheCellWithTheBaselineAtTheWinAscent) {
    const WinMetrics win = ReadWinMetrics(kGothic);
    ASSERT_GT(win.cell, 0);
    for (int height : {16, 24, 48}) {
        SCOPED_TRACE(height);
        const double em = static_cast<double>(height) * win.unitsPerEm / win.cell;
        // A full-width character advances one em.
        const GlyphMask* wide = fonts_->Glyph(FontSpec{kGothic, height, 400, 0}, Codes("あ")[0]);
        EXPECT_NEAR(wide->advance, em, 1.0);
        // The top of the cell is the win ascent, which "│" reaches (to a pixel of hinting).
        EXPECT_NEAR(fonts_->Glyph(FontSpec{kGothic, height, 400, 0}, Codes("│")[0])->top, 0, 1);
        // "H" stands its floor above the baseline.
        const GlyphMask* h = fonts_->Glyph(FontSpec{kGothic, height, 400, 0}, 'H');
        const long baseline = std::lround(static_cast<double>(height) * win.ascent / win.cell);
        EXPECT_EQ(h->top + h->height,
                  baseline - std::lround(static_cast<double>(height) * win.letterFloor / win.cell));
    }
}

TEST_F(SystemFontsTest, InkStaysInsideTheCell) {
    for (int height : {24, 48}) {
        for (int weight : {400, 700}) {
            for (platform::CharCode code : kLine) {
                SCOPED_TRACE(testing::Message()
                             << height << " " << weight << " " << std::hex << code);
                const GlyphMask* m = fonts_->Glyph(FontSpec{kGothic, height, weight, 0}, code);
                ASSERT_NE(m, nullptr);
                ASSERT_FALSE(m->ink.empty());
                EXPECT_GE(m->top, 0);
                EXPECT_LE(m->top + m->height, height);
                EXPECT_GE(m->left, 0);
                EXPECT_LE(m->left + m->width, m->advance);
            }
        }
    }
}

TEST_F(SystemFontsTest, BoldWidensTheStrokesButNotTheHeight) {
    const platform::CharCode kanji = Codes("漢")[0];
    const GlyphMask* regular = fonts_->Glyph(FontSpec{kGothic, 24, 400, 0}, kanji);
    const GlyphMask* bold = fonts_->Glyph(FontSpec{kGothic, 24, 700, 0}, kanji);
    const auto inked = [](const GlyphMask* m) {
        return std::count(m->ink.begin(), m->ink.end(), 1);
    };
    EXPECT_GT(inked(bold), inked(regular) + 20);
    EXPECT_EQ(bold->height, regular->height);
    EXPECT_EQ(bold->advance, regular->advance + 1);
}

}  // namespace
