// velmora-demo-windows OUTDIR: draws the demo game's message-window pictures.
//
//   messageWindow.bmp   the main window's frame, 1024 x 220: a rounded panel whose body is
//                       magenta (painted in the player's window colour) with alpha 192 (the
//                       player's opacity), a light rim and a name tab; pure green outside
//   送りアイコン.bmp     the page-advance icon, 8 cells of 32 x 32: a triangle that bobs
//   icon_heart.bmp      inline icons for the script's icon tags, 32 x 32 with soft edges
//   icon_star.bmp
//   選択肢_非選択状態.BMP  a choice row, 818 x 52, and the same row lit
//   選択肢_選択状態.BMP
//   カウントダウンN.bmp  the countdown of second N (1..5): 34 cells of 200 x 150, five a row,
//                       the digit shrinking with a ring that closes as the second runs out
//   mask_hit.bmp        the hit map of the mask choice: three doors in red, green and blue
//   mask_door_N.bmp     the hover picture of door N (0..2), drawn over it
//   sysbutton.bmp       the system button bar, 420 x 200: its panel (420 x 40) on top, then one
//                       column of 32 x 32 per button with its five looks below each other
//                       (normal, hover, pressed, disabled, hover ring)
//   Dialog_a..f.BMP     the yes/no dialog's panels, 272 x 128, each with its question
//   Dialog_yesno.bmp    the dialog's buttons, 256 x 96: yes on the first row, no on the second,
//                       the normal look on the left and the lit one on the right
//
// Every picture is 24-bit rows followed by an alpha plane, the variant the game uses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "tools/demo_common/picture.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba kKeyGreen{0, 255, 0, 0};
constexpr Rgba kMagenta{255, 0, 255, 192};

using Picture = demo::BasicPicture<Rgba>;
using demo::RoundedBox;

Picture WindowFrame() {
    Picture p(1024, 220);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            const double panel = RoundedBox(x + 0.5, y + 0.5, 8, 40, 1016, 212, 18);
            const double tab = RoundedBox(x + 0.5, y + 0.5, 80, 4, 360, 56, 12);
            const double d = std::min(panel, tab);
            Rgba c = kKeyGreen;
            if (d < -3) {
                c = kMagenta;
            } else if (d < 0) {
                // The rim: light, opaque, shaded from top to bottom.
                const uint8_t v = static_cast<uint8_t>(235 - y / 6);
                c = {v, v, static_cast<uint8_t>(std::min(255, v + 15)), 255};
            } else if (d < 1.5) {
                c = {40, 40, 60, static_cast<uint8_t>(std::lround(160 * (1.5 - d) / 1.5))};
            }
            p.Set(x, y, c);
        }
    }
    return p;
}

Picture PageIcon() {
    constexpr int kCells = 8, kCell = 32;
    Picture p(kCells * kCell, kCell);
    for (int cell = 0; cell < kCells; ++cell) {
        const double bob = 3.0 * std::sin(cell * 2 * std::numbers::pi / kCells);
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                // A downward triangle centred in the cell.
                const double ty = y + 0.5 - (8 + bob);
                const double half = 9 - ty * 0.6;
                const double edge = std::min(half - std::abs(x + 0.5 - 16), std::min(ty, 15 - ty));
                const double a = std::clamp(edge, 0.0, 1.0);
                p.Set(cell * kCell + x, y,
                      {255, static_cast<uint8_t>(200 + y), 120, static_cast<uint8_t>(a * 255)});
            }
        }
    }
    return p;
}

Picture Icon(bool heart) {
    Picture p(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double u = (x + 0.5 - 16) / 13, v = (16 - (y + 0.5)) / 13;
            double inside;
            if (heart) {
                // (u² + v² - 1)³ - u² v³ < 0
                const double q = u * u + v * v - 1;
                inside = -(q * q * q - u * u * v * v * v) * 20;
            } else {
                const double angle = std::atan2(v, u);
                const double r = std::hypot(u, v);
                const double spike = 0.55 + 0.45 * std::pow(std::abs(std::cos(2.5 * angle)), 3);
                inside = (spike - r) * 13;
            }
            const double a = std::clamp(inside, 0.0, 1.0);
            const Rgba c = heart ? Rgba{230, 60, 90, 0} : Rgba{250, 210, 60, 0};
            p.Set(x, y, {c.r, c.g, c.b, static_cast<uint8_t>(a * 255)});
        }
    }
    return p;
}

Picture ChoiceRow(bool lit) {
    Picture p(818, 52);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 1, 1, 817, 51, 14);
            const double shade = 1.0 - 0.35 * y / p.Height();
            Rgba c{0, 0, 0, 255};
            if (d < -2) {
                const double base = lit ? 200 : 70;
                c = {static_cast<uint8_t>(base * shade), static_cast<uint8_t>((base + 30) * shade),
                     static_cast<uint8_t>(std::min(255.0, (base + 90) * shade)), 255};
            } else if (d < 0) {
                c = lit ? Rgba{255, 255, 200, 255} : Rgba{180, 190, 220, 255};
            }
            p.Set(x, y, c);
        }
    }
    return p;
}

// A seven-segment digit in the unit square: is (u, v) on a lit segment of `digit`?
bool OnDigit(int digit, double u, double v) {
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int bits = kSegments[digit % 10];
    const double t = 0.14;  // stroke
    const bool top = v<t, middle = std::abs(v - 0.5) < t / 2, bottom = v> 1 - t;
    const bool left = u<t, right = u> 1 - t, upper = v<0.5, lower = v> 0.5;
    const bool inU = u > 0 && u<1, inV = v> 0 && v < 1;
    if (!inU || !inV)
        return false;
    return ((bits & 0x01) && top) || ((bits & 0x02) && right && upper) ||
           ((bits & 0x04) && right && lower) || ((bits & 0x08) && bottom) ||
           ((bits & 0x10) && left && lower) || ((bits & 0x20) && left && upper) ||
           ((bits & 0x40) && middle);
}

Picture Countdown(int second) {
    constexpr int kCells = 34, kW = 200, kH = 150;
    Picture p(5 * kW, ((kCells + 4) / 5) * kH);
    for (int cell = 0; cell < kCells; ++cell) {
        // Cell c shows the second with c x 30 ms of it left: the ring closes as it runs out.
        const double left = cell / static_cast<double>(kCells - 1);
        const int ox = (cell % 5) * kW, oy = (cell / 5) * kH;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double dx = x + 0.5 - kW / 2.0, dy = y + 0.5 - kH / 2.0;
                const double r = std::hypot(dx, dy);
                double angle = std::atan2(dx, -dy) / (2 * std::numbers::pi);
                if (angle < 0)
                    angle += 1;
                Rgba c{0, 0, 0, 0};
                if (std::abs(r - 62) < 5 && angle <= left)
                    c = {255, 200, 80, 230};
                const double size = 70 + 20 * left;
                const double u = (dx + size * 0.35) / (size * 0.7), v = (dy + size / 2) / size;
                if (OnDigit(second, u, v))
                    c = {255, 255, 255, 255};
                p.Set(ox + x, oy + y, c);
            }
        }
    }
    return p;
}

// Three doors side by side; `only` >= 0 draws that door alone, lit, over nothing: the hover
// picture, which the script places at the screen's corner like the hit map.
constexpr Rgba kDoorColours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

Picture Doors(int only) {
    Picture p(1024, 768);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            Rgba c = only < 0 ? Rgba{0, 0, 0, 255} : Rgba{0, 0, 0, 0};
            for (int door = 0; door < 3; ++door) {
                const int left = 162 + door * 250;
                const int top = 200;
                const double d = RoundedBox(x + 0.5, y + 0.5, left, top, left + 200, top + 360, 30);
                if (d < 0 && (only < 0 || door == only)) {
                    c = only < 0 ? kDoorColours[door]
                                 : Rgba{255, 240, 180, static_cast<uint8_t>(d < -6 ? 110 : 230)};
                }
            }
            p.Set(x, y, c);
        }
    }
    return p;
}

// The bar's buttons, in the column order of "system1.lib": each has its colour; the auto button
// shows a play triangle, the skip button two, the others a dot.
constexpr int kBarButtons = 12;
constexpr int kBarWidth = 420, kBarHeight = 40, kButtonCell = 32;
constexpr Rgba kButtonColours[kBarButtons] = {
    {70, 130, 220, 255},  {70, 180, 120, 255},  {230, 160, 50, 255}, {220, 90, 60, 255},
    {150, 110, 210, 255}, {120, 120, 140, 255}, {90, 170, 190, 255}, {200, 80, 130, 255},
    {160, 170, 60, 255},  {230, 120, 170, 255}, {90, 140, 90, 255},  {180, 60, 60, 255}};
enum { kDotMark, kAutoMark, kSkipMark };

double Triangle(double x, double y, double left) {
    // A right-pointing triangle 8 wide and 12 high from `left`, centred on the cell's middle.
    const double u = x - left, v = std::abs(y - 16);
    return std::min(u, 8 - u - v * 8 / 6);
}

double Mark(int mark, double x, double y) {
    switch (mark) {
        case kAutoMark:
            return Triangle(x, y, 12);
        case kSkipMark:
            return std::max(Triangle(x, y, 8), Triangle(x, y, 16));
        default:
            return 5 - std::hypot(x - 16, y - 16);
    }
}

Picture SystemButtons() {
    Picture p(kBarWidth, kBarHeight + 5 * kButtonCell);
    for (int y = 0; y < kBarHeight; ++y) {
        for (int x = 0; x < kBarWidth; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 0, 0, kBarWidth, kBarHeight, 12);
            if (d < 0)
                p.Set(x, y, {20, 24, 40, static_cast<uint8_t>(d < -1.5 ? 170 : 220)});
        }
    }
    for (int button = 0; button < kBarButtons; ++button) {
        const int mark = button == 2 ? kAutoMark : button == 3 ? kSkipMark : kDotMark;
        for (int look = 0; look < 5; ++look) {
            const int ox = button * kButtonCell, oy = kBarHeight + look * kButtonCell;
            for (int y = 0; y < kButtonCell; ++y) {
                for (int x = 0; x < kButtonCell; ++x) {
                    const double fx = x + 0.5, fy = y + 0.5;
                    const double d = RoundedBox(fx, fy, 1, 1, 31, 31, 7);
                    Rgba c{0, 0, 0, 0};
                    const Rgba base = kButtonColours[button];
                    if (look == 4) {
                        // The ring around a hovered button.
                        if (std::abs(RoundedBox(fx, fy, 0, 0, 32, 32, 8)) < 1.2)
                            c = {255, 250, 210, 200};
                    } else if (d < 0) {
                        const auto scale = [&](uint8_t v, double k) {
                            return static_cast<uint8_t>(std::clamp(v * k, 0.0, 255.0));
                        };
                        const double k = look == 1 ? 1.3 : look == 2 ? 0.7 : 1.0;
                        c = {scale(base.r, k), scale(base.g, k), scale(base.b, k), 255};
                        if (look == 3) {
                            const uint8_t grey =
                                static_cast<uint8_t>((base.r + base.g + base.b) / 4);
                            c = {grey, grey, grey, 140};
                        }
                        // The pressed look sinks by a pixel.
                        const double shift = look == 2 ? 1 : 0;
                        if (Mark(mark, fx - shift, fy - shift) > 0)
                            c = {255, 255, 255, c.a};
                    }
                    p.Set(ox + x, oy + y, c);
                }
            }
        }
    }
    return p;
}

// Draws the UTF-8 `text` centred on the row at `y`, `height` pixels high, in `ink`. Without a
// Japanese face the picture keeps no text.
void DrawCentredText(Picture& p, platform::FontService& fonts, std::string_view text, int y,
                     int height, Rgba ink) {
    const std::vector<platform::CharCode> codes = demo::CodesOf(text);
    const platform::FontSpec spec{{}, height, platform::kBoldWeight, 0};
    int width = 0;
    for (platform::CharCode code : codes)
        if (const platform::GlyphMask* glyph = fonts.Glyph(spec, code))
            width += glyph->advance;
    int x = (p.Width() - width) / 2;
    for (platform::CharCode code : codes) {
        const platform::GlyphMask* glyph = fonts.Glyph(spec, code);
        if (!glyph)
            continue;
        demo::StampGlyph(p, *glyph, x, y, ink);
        x += glyph->advance;
    }
}

// A dialog panel: a dark rounded plate with a light rim, the question in its upper half; the
// lower half is left for the buttons.
Picture DialogPanel(platform::FontService& fonts, std::string_view question) {
    Picture p(272, 128);
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 1, 1, 271, 127, 14);
            Rgba c{};
            if (d < -3) {
                const uint8_t v = static_cast<uint8_t>(40 + y / 8);
                c = {v, static_cast<uint8_t>(v + 6), static_cast<uint8_t>(v + 30), 235};
            } else if (d < 0) {
                c = {220, 214, 180, 255};
            } else if (d < 1) {
                c = {220, 214, 180, static_cast<uint8_t>(std::lround(255 * (1 - d)))};
            }
            p.Set(x, y, c);
        }
    }
    DrawCentredText(p, fonts, question, 24, 22, {250, 246, 230, 255});
    return p;
}

// One 128 x 48 button drawn into `sheet` at (ox, oy): a pill, lit when hovered.
void DialogButton(Picture& sheet, platform::FontService& fonts, int ox, int oy,
                  std::string_view label, bool lit) {
    Picture button(128, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, 6, 6, 122, 42, 18);
            Rgba c{};
            if (d < -2) {
                const int shade = lit ? 200 - y : 90 - y / 2;
                c = {static_cast<uint8_t>(shade), static_cast<uint8_t>(shade * 4 / 5),
                     static_cast<uint8_t>(lit ? shade / 3 : shade + 30), 255};
            } else if (d < 0) {
                c = {240, 228, 170, 255};
            } else if (d < 1.5) {
                c = {0, 0, 0, static_cast<uint8_t>(std::lround(120 * (1.5 - d) / 1.5))};
            }
            button.Set(x, y, c);
        }
    }
    DrawCentredText(button, fonts, label, 13, 20,
                    lit ? Rgba{255, 255, 255, 255} : Rgba{230, 226, 210, 255});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 128; ++x)
            sheet.Set(ox + x, oy + y, button.At(x, y));
}

Picture DialogButtons(platform::FontService& fonts) {
    Picture sheet(256, 96);
    DialogButton(sheet, fonts, 0, 0, "はい", false);
    DialogButton(sheet, fonts, 128, 0, "はい", true);
    DialogButton(sheet, fonts, 0, 48, "いいえ", false);
    DialogButton(sheet, fonts, 128, 48, "いいえ", true);
    return sheet;
}

bool Write(const std::filesystem::path& folder, const std::string& utf8Name, const Picture& p) {
    const std::vector<uint8_t> bytes = p.Encode();
    return !bytes.empty() && platform::WriteFileAtomic(folder / std::filesystem::u8path(utf8Name),
                                                       bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-windows OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::vector<std::pair<std::string, Picture>> pictures = {
        {"messageWindow.bmp", WindowFrame()},
        {"送りアイコン.bmp", PageIcon()},
        {"icon_heart.bmp", Icon(true)},
        {"icon_star.bmp", Icon(false)},
        {"選択肢_非選択状態.BMP", ChoiceRow(false)},
        {"選択肢_選択状態.BMP", ChoiceRow(true)},
        {"mask_hit.bmp", Doors(-1)},
        {"sysbutton.bmp", SystemButtons()},
    };
    for (int n = 1; n <= 5; ++n)
        pictures.emplace_back("カウントダウン" + std::to_string(n) + ".bmp", Countdown(n));
    for (int door = 0; door < 3; ++door)
        pictures.emplace_back("mask_door_" + std::to_string(door) + ".bmp", Doors(door));
    const std::unique_ptr<platform::FontService> fonts = platform::MakeSystemFonts();
    const std::pair<const char*, const char*> questions[] = {
        {"Dialog_a.BMP", "上書きしますか？"},       {"Dialog_b.BMP", "削除しますか？"},
        {"Dialog_c.BMP", "ロードしますか？"},       {"Dialog_d.BMP", "ゲームを終了しますか？"},
        {"Dialog_e.BMP", "タイトルに戻りますか？"}, {"Dialog_f.BMP", "回想を終了しますか？"},
    };
    for (const auto& [name, question] : questions)
        pictures.emplace_back(name, DialogPanel(*fonts, question));
    pictures.emplace_back("Dialog_yesno.bmp", DialogButtons(*fonts));
    int failures = 0;
    for (const auto& [name, picture] : pictures) {
        if (!Write(out, name, picture)) {
            std::fprintf(stderr, "velmora-demo-windows: cannot write %s\n", name.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
