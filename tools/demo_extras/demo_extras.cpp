// velmora-demo-extras OUTDIR: draws the pictures of the demo game's extras screens.
//
//   GALLERY_BG.bmp      the CG gallery's page: a night-blue backdrop, the title, the frames of
//                       its 25 cells and the panel of the page number
//   gallery_chip.bmp    its chips: page numbers 1 to 4 (56 x 56 at page x 56, 0), the previous,
//                       next and close buttons in four looks each, and the lock tile
//   GALLERY_thum.bmp    the cells' thumbnails, 128 x 96 at ((n mod 5) x 128, (n / 5) x 96), and
//                       their lit looks 1920 pixels lower
//   scene_bg.bmp, scene_chip.bmp, MEMORYS_thum.bmp
//                       the same for the scene replay (dusk red), lit looks 960 lower
//   bgm_BG.bmp          the music mode's page, with its play, stop, pause and loop buttons
//   bgm_chip.bmp        the close button and the entries' titles in normal, hover and pressed
//                       looks
//   item_main01.bmp     the treasure collection's chips: the scroll thumb, the item not yet
//                       found and its label, the count's digits and the buttons' looks
//   treasure_sum.bmp    the 100 treasures: a gem of its own hue and its numbered label each
//   system01*.bmp       the treasure collection's ten backgrounds, warmer as more are found
//
// The layout tables in demo/system/system6-*.csv place the buttons on these sheets; the values
// here and there belong together. Backgrounds change colour from row to row only, so the packed
// archive keeps them small.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "tools/demo_common/picture.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

Rgba Mix(Rgba a, Rgba b, double t) {
    const auto lerp = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

class Picture : public demo::BasicPicture<Rgba> {
public:
    Picture(int width, int height, Rgba fill = {0, 0, 0, 0}) : BasicPicture(width, height, fill) {}

    // Rows from `top` to `bottom` colour, over the whole width.
    void Gradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < Height(); ++y)
            Fill(0, y, Width(), 1, Mix(top, bottom, static_cast<double>(y) / (Height() - 1)));
    }
    void Fill(int x, int y, int w, int h, Rgba c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, c);
    }
    // A rectangle with rounded corners, its edge `rim` pixels wide in `edge`.
    void Panel(int x, int y, int w, int h, int radius, Rgba body, Rgba edge, int rim = 2) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const double d = demo::RoundedBox(i + 0.5, j + 0.5, 0, 0, w, h, radius);
                if (d > 0)
                    continue;
                Set(x + i, y + j, d > -rim ? edge : body);
            }
        }
    }
};

// Text in the system's Japanese face; without one the pictures keep no text.
class Writer {
public:
    Writer() : fonts_(platform::MakeSystemFonts()) {}

    int Width(std::string_view utf8, int height) {
        int width = 0;
        for (platform::CharCode code : demo::CodesOf(utf8))
            if (const platform::GlyphMask* glyph = Glyph(code, height))
                width += glyph->advance;
        return width;
    }
    // `utf8` from (x, y), the cell `height` pixels high.
    void Draw(Picture& p, std::string_view utf8, int x, int y, int height, Rgba ink) {
        for (platform::CharCode code : demo::CodesOf(utf8)) {
            const platform::GlyphMask* glyph = Glyph(code, height);
            if (!glyph)
                continue;
            demo::StampGlyph(p, *glyph, x, y, ink);
            x += glyph->advance;
        }
    }
    // Centred in the box of width `w` at x.
    void Centre(Picture& p, std::string_view utf8, int x, int y, int w, int height, Rgba ink) {
        Draw(p, utf8, x + (w - Width(utf8, height)) / 2, y, height, ink);
    }

private:
    const platform::GlyphMask* Glyph(platform::CharCode code, int height) {
        return fonts_ ? fonts_->Glyph({{}, height, platform::kBoldWeight, 0}, code) : nullptr;
    }

    std::unique_ptr<platform::FontService> fonts_;
};

constexpr Rgba kWhite{250, 248, 240, 255};
constexpr Rgba kShade{0, 0, 0, 110};

// --- The grid screens (gallery and replay): geometry shared with system6-1 and system6-2 ---

constexpr int kCellW = 128;
constexpr int kCellH = 96;
int GridX(int cell) {
    return 40 + (cell % 5) * 144;
}
int GridY(int cell) {
    return 100 + (cell / 5) * 112;
}

struct GridTheme {
    const char* title;
    Rgba top, bottom, accent;
};

Picture GridBackground(Writer& writer, const GridTheme& theme) {
    Picture p(1024, 768);
    p.Gradient(theme.top, theme.bottom);
    writer.Draw(p, theme.title, 40, 24, 40, kWhite);
    p.Panel(20, 84, 744, 580, 16, Mix(theme.bottom, {0, 0, 0, 255}, 0.4), theme.accent);
    for (int cell = 0; cell < 25; ++cell)
        p.Panel(GridX(cell) - 4, GridY(cell) - 4, kCellW + 8, kCellH + 8, 6,
                Mix(theme.top, {0, 0, 0, 255}, 0.6), Mix(theme.accent, {0, 0, 0, 255}, 0.3));
    p.Panel(768, 4, 72, 72, 12, Mix(theme.top, {0, 0, 0, 255}, 0.5), theme.accent);
    writer.Draw(p, "ページ", 860, 30, 24, kWhite);
    return p;
}

// A button of w x h in look `look` (0 normal, 1 hover, 2 pressed, 3 disabled) at (x, y).
void Button(Picture& sheet, Writer& writer, int x, int y, int w, int h, std::string_view label,
            int look, Rgba accent) {
    const Rgba bodies[] = {Mix(accent, {20, 20, 30, 255}, 0.6),
                           Mix(accent, kWhite, 0.2),
                           Mix(accent, {0, 0, 0, 255}, 0.3),
                           {90, 90, 90, 255}};
    const int shift = look == 2 ? 1 : 0;
    sheet.Panel(x, y, w, h, h / 3, bodies[look], look == 3 ? Rgba{140, 140, 140, 255} : kWhite);
    writer.Centre(sheet, label, x + shift, y + (h - 22) / 2 + shift, w, 22,
                  look == 3 ? Rgba{170, 170, 170, 255} : kWhite);
}

// Chips of the grid screens: page numbers on row 0, the three buttons' looks from y 64 (one
// button a row, looks 128 apart), the lock tile at (0, 240).
Picture GridChips(Writer& writer, Rgba accent) {
    Picture p(512, 340);
    for (int page = 0; page < 4; ++page) {
        p.Panel(page * 56 + 2, 2, 52, 52, 10, Mix(accent, {0, 0, 0, 255}, 0.4), kWhite);
        writer.Centre(p, std::to_string(page + 1), page * 56, 12, 56, 32, kWhite);
    }
    const char* labels[] = {"前へ", "次へ", "戻る"};
    for (int button = 0; button < 3; ++button)
        for (int look = 0; look < 4; ++look)
            Button(p, writer, look * 128, 64 + button * 56, 120, 48, labels[button], look, accent);
    p.Panel(0, 240, kCellW, kCellH, 8, {30, 30, 40, 235}, {120, 120, 140, 255}, 3);
    // A padlock: its shackle and body.
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 28; ++i) {
            const double d = std::hypot(i - 13.5, j - 20.0);
            if (j < 20 && d > 9 && d < 13)
                p.Set(50 + i, 256 + j, {180, 180, 190, 255});
        }
    p.Panel(44, 276, 40, 32, 4, {180, 170, 120, 255}, {230, 220, 170, 255});
    return p;
}

// The thumbnails of the cells named in `cells` (cell numbers of the whole list), each a small
// scene of its own colours with its caption; the lit look `hoverOffset` lower.
struct Thumb {
    int n;
    const char* caption;
    Rgba sky, ground;
};

Picture Thumbnails(Writer& writer, const std::vector<Thumb>& thumbs, int hoverOffset) {
    int rows = 0;
    for (const Thumb& t : thumbs)
        rows = std::max(rows, t.n / 5 + 1);
    Picture p(5 * kCellW, hoverOffset + rows * kCellH, {0, 0, 0, 255});
    for (const Thumb& t : thumbs) {
        for (int lit = 0; lit < 2; ++lit) {
            const int x = (t.n % 5) * kCellW;
            const int y = (t.n / 5) * kCellH + lit * hoverOffset;
            const double glow = lit ? 0.3 : 0;
            for (int j = 0; j < kCellH; ++j) {
                const Rgba c =
                    j < 60 ? Mix(t.sky, kWhite, glow + j / 200.0) : Mix(t.ground, kWhite, glow);
                p.Fill(x, y + j, kCellW, 1, c);
            }
            p.Fill(x, y + kCellH - 24, kCellW, 24, {0, 0, 0, 255});
            writer.Centre(p, t.caption, x, y + kCellH - 22, kCellW, 18, kWhite);
            if (lit) {
                p.Fill(x, y, kCellW, 3, kWhite);
                p.Fill(x, y + kCellH - 3, kCellW, 3, kWhite);
                p.Fill(x, y, 3, kCellH, kWhite);
                p.Fill(x + kCellW - 3, y, 3, kCellH, kWhite);
            }
        }
    }
    return p;
}

// --- The music mode: geometry shared with system6-3 ---

constexpr const char* kTracks[] = {"朝の窓辺", "夜の森", "ハミング", "ムービー", "森の回想"};
constexpr int kTrackCount = 5;

Picture MusicBackground(Writer& writer) {
    Picture p(1024, 768);
    p.Gradient({20, 60, 70, 255}, {8, 20, 30, 255});
    writer.Draw(p, "サウンドモード", 40, 24, 40, kWhite);
    p.Panel(60, 100, 520, 620, 16, {10, 30, 40, 255}, {90, 190, 190, 255});
    const char* buttons[] = {"再生", "停止", "一時停止", "ループ"};
    for (int n = 0; n < 4; ++n)
        Button(p, writer, 640, 140 + n * 70, 200, 52, buttons[n], 0, {60, 160, 160, 255});
    return p;
}

// Entry i's looks at (look x 480, i x 44), 480 x 44; the close button's looks on the row below
// the entries.
Picture MusicChips(Writer& writer) {
    Picture p(1440, (kTrackCount + 1) * 44 + 4);
    const Rgba bodies[] = {{20, 50, 60, 230}, {50, 120, 120, 240}, {200, 230, 120, 255}};
    for (int i = 0; i < kTrackCount; ++i) {
        for (int look = 0; look < 3; ++look) {
            p.Panel(look * 480, i * 44, 480, 40, 12, bodies[look], {140, 220, 220, 255});
            const std::string label = std::to_string(i + 1) + "  " + kTracks[i];
            writer.Draw(p, label, look * 480 + 20, i * 44 + 9, 22,
                        look == 2 ? Rgba{20, 30, 30, 255} : kWhite);
        }
    }
    for (int look = 0; look < 3; ++look)
        Button(p, writer, look * 480, kTrackCount * 44, 140, 44, "戻る", look, {60, 160, 160, 255});
    return p;
}

// --- The treasure collection: geometry shared with system6-4 ---

// A gem of hue `hue` (0..1) centred in an 86 x 86 cell at (x, y).
void Gem(Picture& p, int x, int y, double hue) {
    const Rgba colour{static_cast<uint8_t>(127 + 127 * std::cos(6.283 * hue)),
                      static_cast<uint8_t>(127 + 127 * std::cos(6.283 * (hue - 0.33))),
                      static_cast<uint8_t>(127 + 127 * std::cos(6.283 * (hue - 0.66))), 255};
    p.Fill(x, y, 86, 86, {250, 240, 220, 255});
    for (int j = 0; j < 60; ++j) {
        const int half = j < 20 ? 12 + j : 31 - (j - 20) * 31 / 40;
        for (int i = -half; i <= half; ++i)
            p.Set(x + 43 + i, y + 13 + j, Mix(colour, kWhite, (i < 0 && j < 20) ? 0.4 : 0));
    }
}

Picture TreasureChips(Writer& writer) {
    Picture p(740, 560);
    p.Panel(24, 52, 18, 26, 6, {230, 200, 120, 255}, {120, 80, 30, 255});
    p.Fill(42, 128, 86, 86, {200, 195, 185, 255});
    writer.Centre(p, "？", 42, 150, 86, 40, {120, 115, 110, 255});
    p.Fill(128, 185, 86, 28, {90, 85, 80, 255});
    writer.Centre(p, "未発見", 128, 189, 86, 18, kWhite);
    for (int d = 0; d < 10; ++d)
        writer.Centre(p, std::to_string(d), 128 + 20 * d, 138, 20, 24, {255, 230, 150, 255});
    const char* labels[] = {"▲", "▼", "戻る", "閉じる", "おまけ１", "おまけ２"};
    const int widths[] = {26, 26, 140, 140, 180, 180};
    for (int b = 0; b < 6; ++b)
        for (int look = 0; look < 4; ++look)
            Button(p, writer, look * 184, 240 + b * 52, widths[b], b < 2 ? 24 : 44, labels[b], look,
                   {170, 110, 50, 255});
    return p;
}

Picture TreasureSheet(Writer& writer) {
    Picture p(430, 20 * 114, {0, 0, 0, 255});
    for (int n = 0; n < 100; ++n) {
        const int x = (n % 5) * 86;
        const int y = (n / 5) * 114;
        Gem(p, x, y, n / 100.0);
        p.Fill(x, y + 86, 86, 28, {60, 40, 20, 255});
        char label[32];
        std::snprintf(label, sizeof label, "宝石%03d", n + 1);
        writer.Centre(p, label, x, y + 90, 86, 18, {255, 230, 150, 255});
    }
    return p;
}

Picture Completion(Writer& writer, double found, const char* caption) {
    Picture p(1024, 768);
    p.Gradient(Mix({30, 30, 60, 255}, {200, 120, 40, 255}, found),
               Mix({10, 10, 20, 255}, {90, 40, 10, 255}, found));
    writer.Draw(p, "宝物庫", 40, 20, 40, kWhite);
    p.Panel(4, 60, 476, 560, 12, {20, 14, 10, 255}, {200, 160, 90, 255});
    // Light plates above the cells, where the screen writes each treasure's number in black.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            p.Panel(11 + column * 94 + 16, 73 + row * 134 - 16, 54, 16, 4, {240, 226, 190, 255},
                    {200, 160, 90, 255}, 1);
    p.Panel(540, 90, 160, 64, 12, {20, 14, 10, 255}, {200, 160, 90, 255});
    writer.Draw(p, "集めた宝物", 540, 64, 22, kWhite);
    writer.Draw(p, caption, 540, 200, 28, kWhite);
    return p;
}

bool Write(const std::filesystem::path& folder, const std::string& utf8Name, const Picture& p,
           bool withAlpha) {
    const std::vector<uint8_t> bytes = p.Encode(withAlpha);
    return !bytes.empty() && platform::WriteFileAtomic(folder / std::filesystem::u8path(utf8Name),
                                                       bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-extras OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Writer writer;
    const GridTheme gallery{"ＣＧモード", {20, 30, 70, 255}, {5, 8, 25, 255}, {120, 150, 240, 255}};
    const GridTheme replay{"シーン回想", {80, 30, 30, 255}, {25, 8, 8, 255}, {240, 150, 120, 255}};
    struct Output {
        std::string name;
        std::function<Picture()> draw;
        bool alpha;
    };
    std::vector<Output> outputs = {
        {"GALLERY_BG.bmp", [&] { return GridBackground(writer, gallery); }, false},
        {"gallery_chip.bmp", [&] { return GridChips(writer, gallery.accent); }, true},
        {"GALLERY_thum.bmp",
         [&] {
             return Thumbnails(writer,
                               {{0, "庭", {120, 180, 230, 255}, {60, 140, 60, 255}},
                                {1, "朝と町", {250, 200, 150, 255}, {150, 110, 90, 255}},
                                {2, "森の回想", {40, 80, 50, 255}, {20, 50, 30, 255}},
                                {25, "第一章", {90, 140, 200, 255}, {40, 100, 40, 255}}},
                               1920);
         },
         false},
        {"scene_bg.bmp", [&] { return GridBackground(writer, replay); }, false},
        {"scene_chip.bmp", [&] { return GridChips(writer, replay.accent); }, true},
        {"MEMORYS_thum.bmp",
         [&] {
             return Thumbnails(writer,
                               {{0, "森へ", {40, 80, 50, 255}, {20, 50, 30, 255}},
                                {1, "町へ", {230, 190, 120, 255}, {120, 90, 70, 255}},
                                {2, "森の奥", {30, 40, 80, 255}, {20, 40, 20, 255}}},
                               960);
         },
         false},
        {"bgm_BG.bmp", [&] { return MusicBackground(writer); }, false},
        {"bgm_chip.bmp", [&] { return MusicChips(writer); }, true},
        {"item_main01.bmp", [&] { return TreasureChips(writer); }, true},
        {"treasure_sum.bmp", [&] { return TreasureSheet(writer); }, false},
    };
    const std::pair<const char*, double> completions[] = {
        {"system01zolvi0-12.bmp", 0.0},   {"system01quenta13-24.bmp", 0.15},
        {"system01ulo25-36.bmp", 0.3},    {"system01fendra37-49.bmp", 0.45},
        {"system01fendra50.bmp", 0.5},    {"system01ulo51-62.bmp", 0.6},
        {"system01quenta63-74.bmp", 0.7}, {"system01zolvi75-86.bmp", 0.8},
        {"system01fendra87-99.bmp", 0.9}, {"system01fullcomp.bmp", 1.0},
    };
    for (const auto& completion : completions) {
        const double found = completion.second;
        const char* caption = found >= 1.0 ? "全部そろった！" : found >= 0.5 ? "半分を超えた" : "";
        outputs.push_back({completion.first,
                           [&writer, found, caption] { return Completion(writer, found, caption); },
                           false});
    }
    int failures = 0;
    for (const Output& o : outputs) {
        if (!Write(out, o.name, o.draw(), o.alpha)) {
            std::fprintf(stderr, "velmora-demo-extras: cannot write %s\n", o.name.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
