// velmora-demo-saveload OUTDIR: draws the demo game's save and load screen pictures.
//
//   save_BG.bmp, load_BG.bmp     the screen, 1024 x 768: a night-blue (save) or dusk-violet
//                                (load) gradient with soft rings, the screen's name at the top
//                                left, a frame around each of the ten slots and the summary panel
//   save_chip.bmp, load_chip.bmp the chip sheet, 560 x 320, laid out as "system5-1.lib" reads it:
//                                  (k x 56, 0)    the page number k + 1, 56 x 56, for k = 0..9
//                                  (192, 56)      the empty slot, 160 x 120
//                                  (0, 180)       previous page: normal, hover, pressed, 48 x 48
//                                  (144, 180)     next page: the same three looks
//                                  (0, 232)       close: three looks of 96 x 48
//                                  (0, 284)       delete: three looks of 40 x 28
//
// Every picture is 24-bit rows followed by an alpha plane, the variant the game uses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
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

using demo::RoundedBox;

class Picture : public demo::BasicPicture<Rgba> {
public:
    using BasicPicture::BasicPicture;
    // `c` laid over the pixel by its alpha, the result opaque where either was.
    void Blend(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= Width() || y >= Height())
            return;
        const Rgba under = At(x, y);
        const auto mix = [&](uint8_t top, uint8_t bottom) {
            return static_cast<uint8_t>((top * c.a + bottom * (255 - c.a)) / 255);
        };
        Set(x, y,
            {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), std::max(under.a, c.a)});
    }
};

// The colours of one mode: the background's top and bottom, and the accent of buttons.
struct Theme {
    Rgba top, bottom, accent;
    const char* name;
};

const Theme kSave{{18, 28, 64, 255}, {6, 10, 30, 255}, {90, 150, 230, 255}, "セーブ"};
const Theme kLoad{{60, 26, 70, 255}, {22, 8, 34, 255}, {220, 130, 170, 255}, "ロード"};

// Where the demo's layout puts slot k: two rows of five 160 x 120 slots.
int SlotX(int k) {
    return 62 + (k % 5) * 184;
}
int SlotY(int k) {
    return k < 5 ? 96 : 300;
}

// Draws the UTF-8 `text` with its left edge at `x` and its cell's top at `y`. Without a
// Japanese face the picture keeps no text.
void DrawText(Picture& p, platform::FontService& fonts, std::string_view text, int x, int y,
              int height, Rgba ink) {
    const platform::FontSpec spec{{}, height, platform::kBoldWeight, 0};
    for (platform::CharCode code : demo::CodesOf(text)) {
        const platform::GlyphMask* glyph = fonts.Glyph(spec, code);
        if (!glyph)
            continue;
        demo::StampGlyph(p, *glyph, x, y, ink);
        x += glyph->advance;
    }
}

// A rounded plate of `fill` with a rim of `rim`, anti-aliased at its edge.
void Plate(Picture& p, int left, int top, int w, int h, double radius, Rgba fill, Rgba rim) {
    for (int y = top - 2; y < top + h + 2; ++y) {
        for (int x = left - 2; x < left + w + 2; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, left, top, left + w, top + h, radius);
            if (d < -2) {
                p.Blend(x, y, fill);
            } else if (d < 0) {
                p.Blend(x, y, rim);
            } else if (d < 1) {
                p.Blend(x, y,
                        {rim.r, rim.g, rim.b, static_cast<uint8_t>(std::lround(rim.a * (1 - d)))});
            }
        }
    }
}

Picture Background(const Theme& theme, platform::FontService& fonts) {
    Picture p(1024, 768);
    for (int y = 0; y < p.Height(); ++y) {
        const double t = y / 767.0;
        for (int x = 0; x < p.Width(); ++x) {
            // Soft rings around a point off the top right, over the vertical gradient.
            const double ring = 0.5 + 0.5 * std::cos(std::hypot(x - 900.0, y + 120.0) / 38.0);
            const auto channel = [&](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::clamp(a + (b - a) * t + ring * 10, 0.0, 255.0));
            };
            p.Set(x, y,
                  {channel(theme.top.r, theme.bottom.r), channel(theme.top.g, theme.bottom.g),
                   channel(theme.top.b, theme.bottom.b), 255});
        }
    }
    DrawText(p, fonts, theme.name, 48, 26, 44, {250, 246, 230, 255});
    const Rgba frame{theme.accent.r, theme.accent.g, theme.accent.b, 200};
    for (int k = 0; k < 10; ++k)
        Plate(p, SlotX(k) - 6, SlotY(k) - 6, 172, 132, 8, {0, 0, 0, 110}, frame);
    // The panel under the summary of the slot under the mouse.
    Plate(p, 140, 474, 760, 150, 14, {0, 0, 0, 120}, frame);
    return p;
}

// A seven-segment digit in the unit square: is (u, v) on a lit segment of `digit`?
bool OnDigit(int digit, double u, double v) {
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (u <= 0 || u >= 1 || v <= 0 || v >= 1)
        return false;
    const int bits = kSegments[digit % 10];
    constexpr double t = 0.16;
    const bool top = v<t, middle = std::abs(v - 0.5) < t / 2, bottom = v> 1 - t;
    const bool left = u<t, right = u> 1 - t, upper = v<0.5, lower = v> 0.5;
    return ((bits & 0x01) && top) || ((bits & 0x02) && right && upper) ||
           ((bits & 0x04) && right && lower) || ((bits & 0x08) && bottom) ||
           ((bits & 0x10) && left && lower) || ((bits & 0x20) && left && upper) ||
           ((bits & 0x40) && middle);
}

// Page `page` (0..9) as "1" to "10" on a round plate.
void PageNumber(Picture& p, const Theme& theme, int page) {
    const int ox = page * 56;
    Plate(p, ox + 2, 2, 52, 52, 26, {theme.accent.r, theme.accent.g, theme.accent.b, 230},
          {250, 246, 230, 255});
    const int number = page + 1;
    const int digits = number >= 10 ? 2 : 1;
    for (int d = 0; d < digits; ++d) {
        const int digit = digits == 2 ? (d == 0 ? number / 10 : number % 10) : number;
        const double left = ox + 28 - digits * 9 + d * 18 + 2;
        for (int y = 14; y < 42; ++y)
            for (int x = static_cast<int>(left); x < left + 15; ++x)
                if (OnDigit(digit, (x + 0.5 - left) / 14, (y + 0.5 - 14) / 28))
                    p.Set(x, y, {255, 255, 255, 255});
    }
}

void EmptySlot(Picture& p, const Theme& theme, platform::FontService& fonts) {
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // Diagonal stripes, faint.
            const bool stripe = ((x + y) / 10) % 2 == 0;
            p.Set(192 + x, 56 + y,
                  {static_cast<uint8_t>(theme.bottom.r + (stripe ? 20 : 8)),
                   static_cast<uint8_t>(theme.bottom.g + (stripe ? 20 : 8)),
                   static_cast<uint8_t>(theme.bottom.b + (stripe ? 30 : 14)), 200});
        }
    DrawText(p, fonts, "NO DATA", 192 + 38, 56 + 48, 22, {200, 200, 210, 230});
}

// Look 0 normal, 1 hover, 2 pressed of a button at (ox, oy), its mark drawn by `mark`.
template <class Mark>
void Button(Picture& p, const Theme& theme, int ox, int oy, int w, int h, int look, Mark&& mark) {
    const double k = look == 1 ? 1.25 : look == 2 ? 0.7 : 1.0;
    const auto scale = [k](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(v * k, 0.0, 255.0));
    };
    Plate(p, ox + 1, oy + 1, w - 2, h - 2, std::min(w, h) / 3.0,
          {scale(theme.accent.r), scale(theme.accent.g), scale(theme.accent.b), 235},
          {250, 246, 230, 255});
    const int sink = look == 2 ? 1 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mark(x + 0.5 - sink, y + 0.5 - sink))
                p.Set(ox + x, oy + y, {255, 255, 255, 255});
}

Picture ChipSheet(const Theme& theme, platform::FontService& fonts) {
    Picture p(560, 320);
    for (int page = 0; page < 10; ++page)
        PageNumber(p, theme, page);
    EmptySlot(p, theme, fonts);
    for (int look = 0; look < 3; ++look) {
        // Previous and next: a triangle pointing their way.
        Button(p, theme, look * 48, 180, 48, 48, look, [](double x, double y) {
            return x > 14 && x < 30 && std::abs(y - 24) < (x - 14) * 0.75;
        });
        Button(p, theme, 144 + look * 48, 180, 48, 48, look, [](double x, double y) {
            return x > 18 && x < 34 && std::abs(y - 24) < (34 - x) * 0.75;
        });
        Button(p, theme, look * 96, 232, 96, 48, look, [](double, double) { return false; });
        DrawText(p, fonts, "閉じる", look * 96 + 16 + (look == 2 ? 1 : 0), 232 + 12, 22,
                 {255, 255, 255, 255});
        Button(p, theme, look * 40, 284, 40, 28, look, [](double x, double y) {
            // A cross.
            return std::abs(std::abs(x - 20) - std::abs(y - 14)) < 1.6 && std::abs(x - 20) < 8;
        });
    }
    return p;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const Picture& p) {
    const std::vector<uint8_t> bytes = p.Encode();
    return !bytes.empty() && platform::WriteFileAtomic(folder / name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-saveload OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::unique_ptr<platform::FontService> fonts = platform::MakeSystemFonts();
    const std::pair<std::string, Picture> pictures[] = {
        {"save_BG.bmp", Background(kSave, *fonts)},
        {"load_BG.bmp", Background(kLoad, *fonts)},
        {"save_chip.bmp", ChipSheet(kSave, *fonts)},
        {"load_chip.bmp", ChipSheet(kLoad, *fonts)},
    };
    int failures = 0;
    for (const auto& [name, picture] : pictures) {
        if (!Write(out, name, picture)) {
            std::fprintf(stderr, "velmora-demo-saveload: cannot write %s\n", name.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
