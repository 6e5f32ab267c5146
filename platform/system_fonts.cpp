// The system's faces: fontconfig finds and names them, FreeType rasterises them. Only faces that
// cover kana and kanji are used: the game's text is Japanese, and fontconfig alone happily
// answers a Japanese face name with a Latin face that has neither.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/text.h"

namespace platform {

namespace {

// A face is Japanese when it has a kana (あ) and a kanji (漢).
constexpr FcChar32 kKana = 0x3042, kKanji = 0x6F22;

struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct FtLibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FtFaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

bool IsJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    FcBool outline = FcFalse;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
        return false;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch &&
           FcCharSetHasChar(chars, kKana) && FcCharSetHasChar(chars, kKanji);
}

std::string StringOf(FcPattern* font, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

int IntOf(FcPattern* font, const char* object, int fallback) {
    int value = fallback;
    FcPatternGetInteger(font, object, 0, &value);
    return value;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Names that ask for a Gothic (sans-serif) face, the default included.
bool AsksForGothic(std::string_view utf8) {
    const std::string folded = FoldCase(utf8);
    return utf8.empty() || Contains(utf8, "ゴシック") || Contains(folded, "gothic") ||
           Contains(folded, "sans");
}

bool IsGothicFamily(std::string_view family) {
    return AsksForGothic(family) && !family.empty();
}

// The Unicode scalar of one CP932 character; 0 when it has none.
char32_t UnicodeOf(CharCode code) {
    std::string bytes;
    if (code > 0xFF)
        bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const std::string utf8 = Cp932ToUtf8(bytes);
    if (utf8 == "?" && bytes != "?")
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.empty())
        return 0;
    if (u[0] < 0x80)
        return u[0];
    if ((u[0] & 0xE0) == 0xC0 && utf8.size() >= 2)
        return (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    if ((u[0] & 0xF0) == 0xE0 && utf8.size() >= 3)
        return (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    if ((u[0] & 0xF8) == 0xF0 && utf8.size() >= 4)
        return (u[0] & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 | (u[3] & 0x3F);
    return 0;
}

struct FaceFile {
    std::string path;
    int index = 0;
    bool embolden = false;  // bold asked of a face with no bold style of its own
    friend auto operator<=>(const FaceFile&, const FaceFile&) = default;
};

// One opened face and the sizes made of it.
struct OpenFace {
    FacePtr face;
    bool embolden = false;
    // The cell: usWinAscent + usWinDescent in font units, and the ascent part of it.
    int cellUnits = 0;
    int ascentUnits = 0;
    std::map<int, FT_Size> sizes;  // by cell height; FreeType frees them with the face
};

class SystemFonts : public FontService {
public:
    SystemFonts() {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0)
            library_.reset(library);
        config_ = FcInitLoadConfigAndFonts();
    }
    ~SystemFonts() override {
        faces_.clear();  // before the library that made them
        library_.reset();
        if (config_)
            FcConfigDestroy(config_);
    }
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    std::vector<std::string> JapaneseFaces() override {
        std::vector<std::string> names;
        for (FcPattern* font : JapaneseFonts()) {
            const std::string family = StringOf(font, FC_FAMILY);
            if (!family.empty())
                names.push_back(Utf8ToCp932(family));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }

protected:
    int ResolveFace(std::string_view face, bool bold) override {
        if (!library_ || !config_)
            return -1;
        std::string utf8 = Cp932ToUtf8(face);
        // The vertical twin draws with its horizontal face; the caller turns the glyphs.
        if (!utf8.empty() && utf8[0] == '@')
            utf8.erase(0, 1);
        std::string family = MatchedJapaneseFamily(utf8);
        if (family.empty())
            family = FallbackFamily(utf8);
        if (family.empty())
            return -1;
        FaceFile file;
        if (!FindFile(family, bold, &file))
            return -1;
        return Open(file);
    }

    bool Rasterise(int faceId, int height, bool bold, CharCode code, GlyphMask* out) override {
        OpenFace& open = *faces_[faceId];
        FT_Face face = open.face.get();
        if (!ActivateSize(open, height))
            return false;
        const FT_UInt index = FT_Get_Char_Index(face, UnicodeOf(code));
        // Binary ink, as the game's glyph writers expect: they smooth it themselves.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        FT_Pos grow = 0;
        if (bold && open.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            grow = EmboldenStrength(face);
            // Sideways only, as an overstruck face is: the glyph keeps its height in the cell.
            FT_Outline_EmboldenXY(&slot->outline, grow, 0);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int baseline = static_cast<int>(
            std::lround(static_cast<double>(height) * open.ascentUnits / open.cellUnits));
        out->advance = static_cast<int>((slot->advance.x + grow + 32) >> 6);
        out->left = slot->bitmap_left;
        out->top = baseline - slot->bitmap_top;
        out->width = static_cast<int>(bitmap.width);
        out->height = static_cast<int>(bitmap.rows);
        // A glyph that reaches the win ascent or descent (box drawing does) can round a pixel
        // past the cell's edge; it is moved back in rather than have a row cut off.
        if (out->height <= height)
            out->top = std::clamp(out->top, 0, height - out->height);
        out->ink.assign(static_cast<size_t>(out->width) * out->height, 0);
        for (int y = 0; y < out->height; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* dst = &out->ink[static_cast<size_t>(y) * out->width];
            for (int x = 0; x < out->width; x += 8) {
                const unsigned bits = row[x >> 3];
                if (bits == 0)
                    continue;  // the row was zero-filled
                for (int k = 0; k < 8 && x + k < out->width; ++k)
                    dst[x + k] = (bits >> (7 - k)) & 1;
            }
        }
        return true;
    }

private:
    // Every installed outline face that covers kana and kanji.
    std::vector<FcPattern*> JapaneseFonts() {
        if (!config_)
            return {};
        if (!japanese_) {
            PatternPtr pattern(
                FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true")));
            FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SPACING,
                                                    FC_WEIGHT, FC_CHARSET, FC_OUTLINE, nullptr);
            japanese_.reset(FcFontList(config_, pattern.get(), objects));
            FcObjectSetDestroy(objects);
        }
        std::vector<FcPattern*> fonts;
        for (int i = 0; japanese_ && i < japanese_->nfont; ++i) {
            if (IsJapanese(japanese_->fonts[i]))
                fonts.push_back(japanese_->fonts[i]);
        }
        // The same order on every machine and every run.
        std::sort(fonts.begin(), fonts.end(), [](FcPattern* a, FcPattern* b) {
            return std::pair(StringOf(a, FC_FAMILY), IntOf(a, FC_WEIGHT, 0)) <
                   std::pair(StringOf(b, FC_FAMILY), IntOf(b, FC_WEIGHT, 0));
        });
        return fonts;
    }

    // The family fontconfig gives for the name, when that family is Japanese.
    std::string MatchedJapaneseFamily(const std::string& utf8) {
        if (utf8.empty())
            return {};
        PatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(utf8.c_str()));
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result;
        PatternPtr match(FcFontMatch(config_, pattern.get(), &result));
        if (!match || !IsJapanese(match.get()))
            return {};
        return StringOf(match.get(), FC_FAMILY);
    }

    // For a name no Japanese face answers: a Gothic name (or none) takes a fixed-pitch Japanese
    // Gothic, then any Japanese Gothic; every name then takes a fixed-pitch face, then any.
    std::string FallbackFamily(const std::string& utf8) {
        const std::vector<FcPattern*> fonts = JapaneseFonts();
        const auto fixedPitch = [](FcPattern* f) { return IntOf(f, FC_SPACING, 0) >= FC_DUAL; };
        const auto gothic = [](FcPattern* f) { return IsGothicFamily(StringOf(f, FC_FAMILY)); };
        std::vector<std::function<bool(FcPattern*)>> ranks;
        if (AsksForGothic(utf8)) {
            ranks.push_back([&](FcPattern* f) { return gothic(f) && fixedPitch(f); });
            ranks.push_back(gothic);
        }
        ranks.push_back(fixedPitch);
        ranks.push_back([](FcPattern*) { return true; });
        for (const auto& rank : ranks) {
            for (FcPattern* f : fonts) {
                if (rank(f))
                    return StringOf(f, FC_FAMILY);
            }
        }
        return {};
    }

    // The file of the family's regular face, or of its bold face when bold is asked and the
    // family has one; without it the regular face is emboldened.
    bool FindFile(const std::string& family, bool bold, FaceFile* out) {
        FcPattern* regular = nullptr;
        FcPattern* heavy = nullptr;
        for (FcPattern* f : JapaneseFonts()) {
            if (StringOf(f, FC_FAMILY) != family)
                continue;
            const int weight = IntOf(f, FC_WEIGHT, FC_WEIGHT_REGULAR);
            if (weight >= FC_WEIGHT_DEMIBOLD) {
                if (!heavy)
                    heavy = f;
            } else if (!regular || std::abs(weight - FC_WEIGHT_REGULAR) <
                                       std::abs(IntOf(regular, FC_WEIGHT, 0) - FC_WEIGHT_REGULAR)) {
                regular = f;
            }
        }
        FcPattern* chosen = bold && heavy ? heavy : (regular ? regular : heavy);
        if (!chosen)
            return false;
        out->path = StringOf(chosen, FC_FILE);
        out->index = IntOf(chosen, FC_INDEX, 0);
        out->embolden = bold && chosen != heavy;
        return !out->path.empty();
    }

    int Open(const FaceFile& file) {
        if (auto it = opened_.find(file); it != opened_.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_.get(), file.path.c_str(), file.index, &face) != 0)
            return -1;
        auto open = std::make_unique<OpenFace>();
        open->face.reset(face);
        open->embolden = file.embolden;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            open->ascentUnits = os2->usWinAscent;
            open->cellUnits = os2->usWinAscent + os2->usWinDescent;
        } else {
            open->ascentUnits = face->ascender;
            open->cellUnits = std::max(1, face->ascender - face->descender);
        }
        faces_.push_back(std::move(open));
        const int id = static_cast<int>(faces_.size()) - 1;
        opened_.emplace(file, id);
        return id;
    }

    // The size of a cell `height` pixels high: the em is height x unitsPerEm / cell units, so
    // that ascent and descent together fill the cell as the game's layout expects.
    bool ActivateSize(OpenFace& open, int height) {
        FT_Face face = open.face.get();
        auto it = open.sizes.find(height);
        if (it == open.sizes.end()) {
            FT_Size size = nullptr;
            if (FT_New_Size(face, &size) != 0)
                return false;
            FT_Activate_Size(size);
            const FT_F26Dot6 em = static_cast<FT_F26Dot6>(
                std::lround(64.0 * height * face->units_per_EM / open.cellUnits));
            if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(em, 1), 72, 72) != 0) {
                FT_Done_Size(size);
                return false;
            }
            it = open.sizes.emplace(height, size).first;
        }
        return FT_Activate_Size(it->second) == 0;
    }

    // A fixed fraction of the em in 26.6 pixels, taken up to whole pixels: less than a pixel on
    // a hinted outline moves its edges without adding ink. One pixel at 24, two at 48.
    static FT_Pos EmboldenStrength(FT_Face face) {
        const FT_Pos fraction = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        return (fraction + 63) & ~63;
    }

    std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> library_;
    FcConfig* config_ = nullptr;
    FontSetPtr japanese_;
    std::vector<std::unique_ptr<OpenFace>> faces_;
    std::map<FaceFile, int> opened_;
};

}  // namespace

std::unique_ptr<FontService> MakeSystemFonts() {
    return std::make_unique<SystemFonts>();
}

}  // namespace platform
