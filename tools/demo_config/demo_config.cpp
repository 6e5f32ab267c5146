// velmora-demo-config OUTDIR: draws the demo game's settings-screen pictures.
//
//   settings_BG.bmp      the screen's background, 1024 x 768: a night-blue gradient with soft
//                        panels and the label of every control, drawn with a Japanese face
//   SETTINGS_chip.bmp    the screen's chip sheet, 1040 x 680:
//                          (528, 0) and (528, 24)  a box, empty and filled, 24 x 24
//                          (0, 416)                the preview's frame, 324 x 88
//                          (0, 504) and (0, 520)   a slider's bar, empty and filled, 324 x 16
//                          (560 + 120 look, 32 (row - 1))
//                                                  the four looks (normal, hover, pressed,
//                                                  disabled) of each layout row's button
//   subwindow_chip.bmp   the message window of the preview, 324 x 80: its body magenta (painted
//                        in the player's window colour) with alpha 127 (the player's opacity),
//                        a light rim, pure green outside
//
// With --layout FILE it writes the layout table "system3-1.lib" of the same buttons instead
// (UTF-8), so the table and the looks can never disagree.
// Every picture is 24-bit rows followed by an alpha plane, the variant the game uses.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "tools/demo_common/picture.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

using demo::RoundedBox;

class Picture : public demo::BasicPicture<Rgba> {
public:
    using BasicPicture::BasicPicture;
    // `c` laid over the pixel by its alpha; the pixel keeps its own alpha.
    void Blend(int x, int y, Rgba c, double amount) {
        if (x < 0 || y < 0 || x >= Width() || y >= Height())
            return;
        const Rgba p = At(x, y);
        const auto mix = [amount](uint8_t from, uint8_t to) {
            return static_cast<uint8_t>(std::lround(from + (to - from) * amount));
        };
        Set(x, y, {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b), p.a});
    }
};

// Writes UTF-8 `text` with its cell's top-left corner at (x, y), `height` pixels high; with
// `centreWidth` > 0 it is centred on the `centreWidth` pixels from x. Without a Japanese face the
// picture keeps no text.
void DrawText(Picture& p, platform::FontService& fonts, std::string_view text, int x, int y,
              int height, Rgba ink, int centreWidth = 0) {
    const std::vector<platform::CharCode> codes = demo::CodesOf(text);
    const platform::FontSpec spec{{}, height, platform::kBoldWeight, 0};
    if (centreWidth > 0) {
        int width = 0;
        for (platform::CharCode code : codes)
            if (const platform::GlyphMask* glyph = fonts.Glyph(spec, code))
                width += glyph->advance;
        x += (centreWidth - width) / 2;
    }
    for (platform::CharCode code : codes) {
        const platform::GlyphMask* glyph = fonts.Glyph(spec, code);
        if (!glyph)
            continue;
        demo::StampGlyph(p, *glyph, x, y, ink);
        x += glyph->advance;
    }
}

// One button of the layout: its row, its place on screen and its label.
struct Button {
    int row;
    int x, y, w, h;
    const char* label;
};

constexpr int kButtonW = 90, kButtonH = 26;
constexpr int kWideButtonW = 120, kWideButtonH = 32;
// Where the looks of row r lie in the chip sheet: look k at (560 + 120 k, 32 (r - 1)).
constexpr int kLookLeft = 560, kLookStep = 120, kLookRowStep = 32;

constexpr std::array<Button, 21> kButtons{{
    {1, 214, 170, kButtonW, kButtonH, "する"},
    {2, 314, 170, kButtonW, kButtonH, "しない"},
    {3, 214, 205, kButtonW, kButtonH, "続ける"},
    {4, 314, 205, kButtonW, kButtonH, "止める"},
    {5, 214, 240, kButtonW, kButtonH, "全画面"},
    {6, 314, 240, kButtonW, kButtonH, "ウィンドウ"},
    {7, 214, 275, kButtonW, kButtonH, "通常"},
    {8, 314, 275, kButtonW, kButtonH, "簡略"},
    {9, 214, 310, kButtonW, kButtonH, "ＯＮ"},
    {10, 314, 310, kButtonW, kButtonH, "ＯＦＦ"},
    {11, 214, 345, kButtonW, kButtonH, "する"},
    {12, 314, 345, kButtonW, kButtonH, "しない"},
    {13, 697, 320, kButtonW, kButtonH, "ＯＮ"},
    {14, 797, 320, kButtonW, kButtonH, "ＯＦＦ"},
    {15, 214, 590, kButtonW, kButtonH, "スキップ"},
    {16, 314, 590, kButtonW, kButtonH, "窓を消す"},
    {17, 414, 590, kButtonW, kButtonH, "セーブ"},
    {18, 214, 700, kWideButtonW, kWideButtonH, "初期設定"},
    {19, 474, 700, kWideButtonW, kWideButtonH, "戻る"},
    {20, 414, 240, kButtonW, kButtonH, "ワイド"},
    {21, 344, 700, kWideButtonW, kWideButtonH, "タイトルへ"},
}};

// The labels the background shows left of each control, at the control's row.
struct Label {
    int x, y;
    const char* text;
};

constexpr Label kLabels[] = {
    {40, 122, "オート速度"},     {40, 170, "未読スキップ"}, {40, 205, "選択肢の後"},
    {40, 240, "画面モード"},     {40, 275, "画面効果"},     {40, 310, "ボタン音"},
    {40, 345, "確認ダイアログ"}, {40, 401, "文字の速さ"},   {40, 502, "音楽"},
    {40, 544, "効果音"},         {40, 590, "右クリック"},   {560, 122, "ボイス１"},
    {560, 161, "ボイス２"},      {560, 202, "ボイス３"},    {560, 241, "ボイス４"},
    {560, 281, "ボイス５"},      {560, 320, "ボイス"},      {560, 493, "既読の赤"},
    {560, 513, "既読の緑"},      {560, 533, "既読の青"},    {560, 588, "窓の赤"},
    {560, 608, "窓の緑"},        {560, 629, "窓の青"},      {560, 683, "窓の濃さ"},
};

// The night-blue screen with a panel behind each column and the labels.
Picture Background(platform::FontService& fonts) {
    Picture p(1024, 768);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            const double t = y / 767.0;
            const double glow = std::exp(-std::hypot(x - 760.0, y - 120.0) / 420.0);
            p.Set(x, y,
                  {static_cast<uint8_t>(18 + 30 * glow),
                   static_cast<uint8_t>(24 + 20 * t + 30 * glow),
                   static_cast<uint8_t>(58 + 40 * t + 50 * glow), 255});
        }
    }
    const struct {
        int left, top, right, bottom;
    } panels[] = {{24, 100, 530, 630}, {544, 100, 1000, 360}, {544, 370, 1000, 720}};
    for (const auto& panel : panels) {
        for (int y = panel.top - 2; y <= panel.bottom + 2; ++y) {
            for (int x = panel.left - 2; x <= panel.right + 2; ++x) {
                const double d = RoundedBox(x + 0.5, y + 0.5, panel.left, panel.top, panel.right,
                                            panel.bottom, 14);
                if (d < -2)
                    p.Blend(x, y, {8, 10, 30}, 0.45);
                else if (d < 0)
                    p.Blend(x, y, {170, 180, 230}, 0.8);
                else if (d < 1.5)
                    p.Blend(x, y, {170, 180, 230}, 0.8 * (1.5 - d) / 1.5);
            }
        }
    }
    DrawText(p, fonts, "コンフィグ", 40, 36, 40, {240, 232, 200});
    for (const Label& label : kLabels)
        DrawText(p, fonts, label.text, label.x, label.y + 3, 20, {220, 226, 245});
    return p;
}

// A button's look into the sheet at (ox, oy): a pill, lit when hovered, sunk when pressed, grey
// when disabled.
void ButtonLook(Picture& sheet, platform::FontService& fonts, int ox, int oy, const Button& b,
                int look) {
    const Rgba top[] = {{70, 78, 120}, {230, 190, 90}, {200, 150, 60}, {70, 70, 70}};
    const Rgba bottom[] = {{40, 44, 80}, {170, 120, 40}, {230, 180, 90}, {50, 50, 50}};
    for (int y = 0; y < b.h; ++y) {
        for (int x = 0; x < b.w; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 1, 1, b.w - 1, b.h - 1, b.h / 2.0 - 1);
            const double t = y / static_cast<double>(b.h - 1);
            const auto mix = [t](uint8_t from, uint8_t to) {
                return static_cast<uint8_t>(std::lround(from + (to - from) * t));
            };
            Rgba c{mix(top[look].r, bottom[look].r), mix(top[look].g, bottom[look].g),
                   mix(top[look].b, bottom[look].b), 0};
            if (d < -1.5) {
                c.a = 235;
            } else if (d < 0) {
                c = {235, 228, 190, 255};
            } else if (d < 1) {
                c = {235, 228, 190, static_cast<uint8_t>(std::lround(255 * (1 - d)))};
            }
            sheet.Set(ox + x, oy + y, c);
        }
    }
    const Rgba ink = look == 3   ? Rgba{150, 150, 150}
                     : look == 0 ? Rgba{225, 228, 240}
                                 : Rgba{40, 24, 8};
    const int size = b.h - 10;
    const int shift = look == 2 ? 1 : 0;
    DrawText(sheet, fonts, b.label, ox + shift, oy + (b.h - size) / 2 + shift, size, ink, b.w);
}

// A box: a dark square with a light rim; filled, a warm gem.
void BoxLook(Picture& sheet, int ox, int oy, bool filled) {
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 2, 2, 22, 22, 5);
            Rgba c{0, 0, 0, 0};
            if (d < -2) {
                if (filled) {
                    const double light = std::exp(-std::hypot(x - 9.0, y - 8.0) / 8.0);
                    c = {static_cast<uint8_t>(200 + 55 * light),
                         static_cast<uint8_t>(130 + 110 * light),
                         static_cast<uint8_t>(50 + 120 * light), 255};
                } else {
                    c = {20, 24, 50, 200};
                }
            } else if (d < 0) {
                c = {200, 205, 235, 255};
            } else if (d < 1) {
                c = {200, 205, 235, static_cast<uint8_t>(std::lround(255 * (1 - d)))};
            }
            sheet.Set(ox + x, oy + y, c);
        }
    }
}

// A slider's bar: an empty groove, and the filled part from blue to gold.
void BarLook(Picture& sheet, int oy, bool filled) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 324; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 1, 3, 323, 13, 5);
            Rgba c{0, 0, 0, 0};
            if (d < 0) {
                const double t = x / 323.0;
                c = filled ? Rgba{static_cast<uint8_t>(60 + 180 * t),
                                  static_cast<uint8_t>(110 + 90 * t),
                                  static_cast<uint8_t>(220 - 150 * t), 255}
                           : Rgba{16, 18, 40, 220};
            } else if (d < 1.2) {
                c = {190, 196, 230, static_cast<uint8_t>(std::lround(200 * (1.2 - d) / 1.2))};
            }
            sheet.Set(x, oy + y, c);
        }
    }
}

// The preview's frame: a thin light border around the window's place and a strip below it.
void PreviewFrame(Picture& sheet, platform::FontService& fonts) {
    constexpr int kTop = 416;
    for (int y = 0; y < 88; ++y) {
        for (int x = 0; x < 324; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 0, 0, 324, 88, 8);
            Rgba c{0, 0, 0, 0};
            if (y >= 80 && d < 0)
                c = {30, 34, 70, 230};
            else if (d > -2 && d < 0)
                c = {200, 205, 235, 255};
            sheet.Set(x, kTop + y, c);
        }
    }
    DrawText(sheet, fonts, "プレビュー", 250, kTop + 80, 8, {200, 205, 235});
}

Picture ChipSheet(platform::FontService& fonts) {
    Picture sheet(kLookLeft + 4 * kLookStep, 680);
    for (const Button& b : kButtons)
        for (int look = 0; look < 4; ++look)
            ButtonLook(sheet, fonts, kLookLeft + kLookStep * look, kLookRowStep * (b.row - 1), b,
                       look);
    BoxLook(sheet, 528, 0, false);
    BoxLook(sheet, 528, 24, true);
    PreviewFrame(sheet, fonts);
    BarLook(sheet, 504, false);
    BarLook(sheet, 520, true);
    return sheet;
}

// The preview's window: magenta with the opacity mark inside a light rim, green outside.
Picture SubWindow() {
    Picture p(324, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 324; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 4, 4, 320, 76, 12);
            Rgba c{0, 255, 0, 0};
            if (d < -3)
                c = {255, 0, 255, 127};
            else if (d < 0)
                c = {static_cast<uint8_t>(235 - y), static_cast<uint8_t>(235 - y), 250, 255};
            p.Set(x, y, c);
        }
    }
    return p;
}

// The layout table of the buttons (UTF-8; the build stores it as the game reads it): a header,
// the column names, then one line per row in row order.
std::string LayoutTable() {
    std::string text =
        "21,設定画面のボタン\n名前,シート,x,y,幅,高さ,通常x,通常y,カーソルx,カーソルy,"
        "押下x,押下y,無効x,無効y\n";
    for (const Button& b : kButtons) {
        text += std::string(b.label) + ",0," + std::to_string(b.x) + "," + std::to_string(b.y) +
                "," + std::to_string(b.w) + "," + std::to_string(b.h);
        for (int look = 0; look < 4; ++look)
            text += "," + std::to_string(kLookLeft + kLookStep * look) + "," +
                    std::to_string(kLookRowStep * (b.row - 1));
        text += "\n";
    }
    return text;
}

bool Write(const std::filesystem::path& folder, const char* name, const Picture& p) {
    const std::vector<uint8_t> bytes = p.Encode();
    return !bytes.empty() && platform::WriteFileAtomic(folder / name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--layout") {
        const std::string text = LayoutTable();
        return platform::WriteFileAtomic(argv[2], reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size())
                   ? 0
                   : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-config OUTDIR | --layout FILE\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::unique_ptr<platform::FontService> fonts = platform::MakeSystemFonts();
    const std::pair<const char*, Picture> pictures[] = {
        {"settings_BG.bmp", Background(*fonts)},
        {"SETTINGS_chip.bmp", ChipSheet(*fonts)},
        {"subwindow_chip.bmp", SubWindow()},
    };
    int failures = 0;
    for (const auto& [name, picture] : pictures) {
        if (!Write(out, name, picture)) {
            std::fprintf(stderr, "velmora-demo-config: cannot write %s\n", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
