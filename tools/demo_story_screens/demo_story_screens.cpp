// velmora-demo-story-screens GRA LAYOUT: draws the pictures of the demo game's flow chart,
// affection and tarot screens into the folder GRA and writes the flow chart's layout table (plain
// text, CR LF; the build scrambles it) to the file LAYOUT. The layout and the pictures are made
// together so that every node, tab and route line sits where its picture was drawn.
//
//   Flow_BGa..e.bmp        the five pages' backgrounds, 1024 x 768
//   Flow_*_line.bmp        each page's route lines, 1024 x 768 with alpha, one layout row each
//   Flow_icon.bmp          the node chips: three kinds (route, branch, end) of four looks
//   Flow_button.bmp        the five page tabs and the close button, four looks each
//   好感度画面_bg.bmp       the affection screen's background with the heroines' names
//   好感度チップセット.bmp   the four heroines' sprites (three moods, 128 x 192) and the close
//                          button (lit and plain) at the bottom
//   sys_trtbg.bmp          the tarot table
//   tarot_r01..06.bmp      card faces; tarot_r99.bmp the card back
//   tarot_s01..06.bmp      the cards' descriptions; tarot_s99.bmp an empty one
//   tarot_big01..06.bmp    the cards' large pictures, soft-edged
//
// Pictures with alpha are 24-bit rows followed by an alpha plane, the variant the game uses.
#include <algorithm>
#include <array>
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
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

uint8_t Clamp8(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgba Mix(Rgba a, Rgba b, double t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
            Clamp8(a.b + (b.b - a.b) * t), Clamp8(a.a + (b.a - a.a) * t)};
}

class Picture : public demo::BasicPicture<Rgba> {
public:
    Picture(int width, int height, Rgba fill = {0, 0, 0, 0}) : BasicPicture(width, height, fill) {}
    // Lays `c` over the pixel with coverage `k` (0..1), alpha included.
    void Over(int x, int y, Rgba c, double k) {
        if (x < 0 || y < 0 || x >= Width() || y >= Height() || k <= 0)
            return;
        const Rgba p = At(x, y);
        const double a = c.a / 255.0 * std::min(k, 1.0);
        const double under = p.a / 255.0 * (1 - a);
        const double out = a + under;
        if (out <= 0)
            return;
        Set(x, y,
            {Clamp8((c.r * a + p.r * under) / out), Clamp8((c.g * a + p.g * under) / out),
             Clamp8((c.b * a + p.b * under) / out), Clamp8(out * 255)});
    }
    void Paste(const Picture& part, int ox, int oy) {
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                Set(ox + x, oy + y, part.At(x, y));
    }
};

using demo::RoundedBox;

// A rounded plate in `fill` with a `rim` of 2 pixels, soft at its outer edge.
void Plate(Picture& p, double left, double top, double right, double bottom, double radius,
           Rgba fill, Rgba rim) {
    for (int y = static_cast<int>(top) - 1; y <= bottom + 1; ++y) {
        for (int x = static_cast<int>(left) - 1; x <= right + 1; ++x) {
            const double d = RoundedBox(x + 0.5, y + 0.5, left, top, right, bottom, radius);
            if (d < -2)
                p.Over(x, y, Mix(fill, Rgba{0, 0, 0, fill.a}, (y - top) / (bottom - top) * 0.25),
                       1);
            else if (d < 1)
                p.Over(x, y, rim, std::min(1.0, 1 - d));
        }
    }
}

void Disc(Picture& p, double cx, double cy, double radius, Rgba c) {
    for (int y = static_cast<int>(cy - radius) - 1; y <= cy + radius + 1; ++y)
        for (int x = static_cast<int>(cx - radius) - 1; x <= cx + radius + 1; ++x)
            p.Over(x, y, c, radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5);
}

// A line of `width` pixels from (x0, y0) to (x1, y1), soft at its sides.
void Line(Picture& p, double x0, double y0, double x1, double y1, double width, Rgba c) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = static_cast<int>(std::min(y0, y1) - width) - 1; y <= std::max(y0, y1) + width;
         ++y) {
        for (int x = static_cast<int>(std::min(x0, x1) - width) - 1; x <= std::max(x0, x1) + width;
             ++x) {
            const double t =
                std::clamp(((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2, 0.0, 1.0);
            const double d = std::hypot(x + 0.5 - (x0 + t * dx), y + 0.5 - (y0 + t * dy));
            p.Over(x, y, c, width / 2 - d + 0.5);
        }
    }
}

// The heart of the affection sprites and the lovers' card: two lobes over a point, `size` its
// half width.
void Heart(Picture& p, double cx, double cy, double size, Rgba c) {
    // Lobe centres and radius, and the point, in units of `size` (y grows downwards).
    constexpr double kLobeX = 0.5, kLobeY = -0.3, kLobeR = 0.52, kTipY = 1.0;
    // The sides run from the tip to where they meet the lobes tangentially enough to look it.
    const double sideX = kLobeX + kLobeR * 0.87, sideY = kLobeY + kLobeR * 0.5;
    const double nx = kTipY - sideY, ny = sideX;  // the right side's outward normal
    const double norm = std::hypot(nx, ny);
    for (int y = static_cast<int>(cy - size) - 1; y <= cy + size + 1; ++y) {
        for (int x = static_cast<int>(cx - size * 1.1) - 1; x <= cx + size * 1.1 + 1; ++x) {
            const double u = std::abs(x + 0.5 - cx) / size, v = (y + 0.5 - cy) / size;
            const double lobe = kLobeR - std::hypot(u - kLobeX, v - kLobeY);
            const double side = -((u - 0) * nx + (v - kTipY) * ny) / norm;
            const double body = std::min(side, v - sideY);
            // Fills the cleft between the lobes down to the body.
            const double cleft = 0.2 - std::hypot(u, v + 0.1);
            p.Over(x, y, c, std::max({lobe, body, cleft}) * size + 0.5);
        }
    }
}

// A five-pointed star.
void Star(Picture& p, double cx, double cy, double radius, Rgba c) {
    for (int y = static_cast<int>(cy - radius) - 1; y <= cy + radius + 1; ++y) {
        for (int x = static_cast<int>(cx - radius) - 1; x <= cx + radius + 1; ++x) {
            const double u = x + 0.5 - cx, v = y + 0.5 - cy;
            const double angle = std::atan2(v, u) + std::numbers::pi / 2;
            const double spike = 0.5 + 0.5 * std::pow(std::abs(std::cos(2.5 * angle)), 4);
            p.Over(x, y, c, (spike * radius - std::hypot(u, v)) * 0.8);
        }
    }
}

// Texts of the pictures, drawn with the system's Japanese face; without one the pictures keep
// no text.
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
    // `utf8` with its left edge at x and its cell's top at y.
    void Draw(Picture& p, std::string_view utf8, int x, int y, int height, Rgba ink) {
        for (platform::CharCode code : demo::CodesOf(utf8)) {
            const platform::GlyphMask* glyph = Glyph(code, height);
            if (!glyph)
                continue;
            for (int gy = 0; gy < glyph->height; ++gy)
                for (int gx = 0; gx < glyph->width; ++gx) {
                    const uint8_t v = glyph->ink[static_cast<size_t>(gy) * glyph->width + gx];
                    p.Over(x + glyph->left + gx, y + glyph->top + gy, ink, v <= 1 ? v : v / 255.0);
                }
            x += glyph->advance;
        }
    }
    void Centred(Picture& p, std::string_view utf8, int centreX, int y, int height, Rgba ink) {
        Draw(p, utf8, centreX - Width(utf8, height) / 2, y, height, ink);
    }

private:
    const platform::GlyphMask* Glyph(platform::CharCode code, int height) {
        return fonts_
                   ? fonts_->Glyph(platform::FontSpec{{}, height, platform::kBoldWeight, 0}, code)
                   : nullptr;
    }

    std::unique_ptr<platform::FontService> fonts_;
};

// A vertical gradient from `top` to `bottom` with a faint diagonal weave.
Picture Backdrop(Rgba top, Rgba bottom) {
    Picture p(1024, 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            Rgba c = Mix(top, bottom, y / 767.0);
            const double weave = 0.04 * std::sin((x + y) * 0.05) * std::sin((x - y) * 0.031);
            c = Mix(c, Rgba{255, 255, 255, 255}, std::max(0.0, weave));
            c.a = 255;
            p.Set(x, y, c);
        }
    return p;
}

// --- The flow chart ---------------------------------------------------------------------------

constexpr int kTabW = 140, kTabH = 40, kTabY = 16;
constexpr int kNodeW = 100, kNodeH = 26;
constexpr int kLooks = 4;
constexpr int kNodeKinds = 3;
constexpr int kChartTop = 110, kChartBottom = 740;

struct FlowPage {
    const char* background;
    const char* lines;
    const char* tab;
    const char* title;
    int lineRow;  // the row that draws the route lines: always shown
    int lastRow;
    Rgba top, bottom;
};

const std::array<FlowPage, 5> kFlowPages = {{
    {"Flow_BGa.bmp",
     "Flow_prologue_line.bmp",
     "序章",
     "序章　朝の窓辺",
     7,
     49,
     {40, 60, 96},
     {12, 18, 40}},
    {"Flow_BGb.bmp",
     "Flow_camp_line.bmp",
     "野営",
     "第一章　森の奥",
     51,
     73,
     {30, 72, 58},
     {8, 24, 20}},
    {"Flow_BGc.bmp",
     "Flow_Escape_line.bmp",
     "脱出",
     "第二章　占いの館",
     75,
     93,
     {84, 50, 88},
     {24, 12, 34}},
    {"Flow_BGd.bmp",
     "Flow_Survival01_line.bmp",
     "生存Ⅰ",
     "第三章　荒野",
     95,
     175,
     {96, 70, 40},
     {34, 20, 10}},
    {"Flow_BGe.bmp",
     "Flow_Survival02_line.bmp",
     "生存Ⅱ",
     "終章　夜明け",
     177,
     227,
     {70, 40, 60},
     {20, 10, 24}},
}};

struct NodePlace {
    int row, x, y, kind;
};

// The nodes of a page in columns of at most twelve, spread over the chart's width; every third
// node of a column is a branch and the last an ending, so the chart reads like a story.
std::vector<NodePlace> NodesOf(const FlowPage& page) {
    const int count = page.lastRow - page.lineRow;
    const int perColumn = std::min(12, std::max(6, (count + 3) / 4));
    const int columns = (count + perColumn - 1) / perColumn;
    const int step = (kChartBottom - kChartTop) / perColumn;
    const int columnW = 944 / columns;
    std::vector<NodePlace> nodes;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn, line = i % perColumn;
        const int inColumn = std::min(perColumn, count - column * perColumn);
        const int kind = line == inColumn - 1 ? 2 : line % 3 == 1 ? 1 : 0;
        nodes.push_back({page.lineRow + 1 + i, 40 + column * columnW + (columnW - kNodeW) / 2,
                         kChartTop + line * step, kind});
    }
    return nodes;
}

Picture FlowBackground(Writer& writer, const FlowPage& page) {
    Picture p = Backdrop(page.top, page.bottom);
    Plate(p, 24, 70, 1000, 752, 16, {0, 0, 0, 70}, {255, 255, 255, 60});
    writer.Draw(p, page.title, 40, 76, 22, {240, 236, 220, 255});
    return p;
}

Picture FlowLines(const FlowPage& page) {
    Picture p(1024, 768);
    const std::vector<NodePlace> nodes = NodesOf(page);
    const Rgba ink{235, 225, 190, 200};
    for (size_t i = 1; i < nodes.size(); ++i) {
        const NodePlace& a = nodes[i - 1];
        const NodePlace& b = nodes[i];
        const double ax = a.x + kNodeW / 2.0, ay = a.y + kNodeH;
        const double bx = b.x + kNodeW / 2.0, by = b.y;
        if (b.x == a.x) {
            Line(p, ax, ay, bx, by, 3, ink);
        } else {
            // Into the next column: down, across and up to its top.
            const double below = kChartBottom - 4;
            Line(p, ax, ay, ax, below, 3, ink);
            Line(p, ax, below, (ax + bx) / 2, below, 3, ink);
            Line(p, (ax + bx) / 2, below, (ax + bx) / 2, kChartTop - 12, 3, ink);
            Line(p, (ax + bx) / 2, kChartTop - 12, bx, kChartTop - 12, 3, ink);
            Line(p, bx, kChartTop - 12, bx, by, 3, ink);
        }
    }
    return p;
}

// Node chips: one line per kind, the looks normal, hover, pressed (the play stands there) and
// disabled from left to right.
Picture FlowIcons() {
    Picture p(kNodeW * kLooks, kNodeH * kNodeKinds);
    const std::array<Rgba, kNodeKinds> kinds = {{{70, 110, 200}, {40, 150, 140}, {180, 60, 70}}};
    for (int kind = 0; kind < kNodeKinds; ++kind) {
        for (int look = 0; look < kLooks; ++look) {
            Rgba fill = kinds[static_cast<size_t>(kind)];
            Rgba rim{230, 230, 240, 255};
            if (look == 1)
                fill = Mix(fill, Rgba{255, 255, 255, 255}, 0.3);
            if (look == 2) {
                fill = {240, 190, 60, 255};
                rim = {255, 250, 210, 255};
            }
            if (look == 3) {
                const uint8_t grey = static_cast<uint8_t>((fill.r + fill.g + fill.b) / 4);
                fill = {grey, grey, grey, 150};
            }
            const double ox = look * kNodeW, oy = kind * kNodeH;
            Plate(p, ox + 1, oy + 1, ox + kNodeW - 1, oy + kNodeH - 1, 10, fill, rim);
            if (kind == 2)
                Star(p, ox + kNodeW / 2.0, oy + kNodeH / 2.0, 8, {255, 255, 255, 220});
            else
                Disc(p, ox + 14, oy + kNodeH / 2.0, 4, {255, 255, 255, 220});
        }
    }
    return p;
}

// The tabs of the five pages and the close button (row 5), four looks each.
Picture FlowButtons(Writer& writer) {
    Picture p(kTabW * kLooks, kTabH * 6);
    for (int button = 0; button < 6; ++button) {
        const char* label = button < 5 ? kFlowPages[static_cast<size_t>(button)].tab : "閉じる";
        for (int look = 0; look < kLooks; ++look) {
            Picture cell(kTabW, kTabH);
            Rgba fill = button < 5 ? Rgba{60, 52, 90, 230} : Rgba{90, 40, 40, 230};
            if (look == 1)
                fill = Mix(fill, Rgba{250, 220, 140, 255}, 0.55);
            if (look == 2)
                fill = Mix(fill, Rgba{0, 0, 0, 255}, 0.35);
            if (look == 3)
                fill = {80, 80, 80, 120};
            Plate(cell, 2, 2, kTabW - 2, kTabH - 2, 12, fill, {240, 228, 190, 255});
            writer.Centred(cell, label, kTabW / 2 + (look == 2 ? 1 : 0), 9 + (look == 2 ? 1 : 0),
                           20, look == 3 ? Rgba{170, 170, 170, 255} : Rgba{255, 252, 240, 255});
            p.Paste(cell, look * kTabW, button * kTabH);
        }
    }
    return p;
}

// One layout line: label, sheet, the rectangle, then the sources of the four looks.
std::string LayoutLine(const char* label, int sheet, int x, int y, int w, int h,
                       const std::array<std::pair<int, int>, kLooks>& sources) {
    std::string line = std::string(label) + "," + std::to_string(sheet);
    for (int v : {x, y, w, h})
        line += "," + std::to_string(v);
    for (const auto& [sx, sy] : sources)
        line += "," + std::to_string(sx) + "," + std::to_string(sy);
    return line + "\r\n";
}

std::string FlowLayout() {
    std::vector<std::string> rows(228, "none,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
    for (int button = 0; button < 6; ++button) {
        const int x = button < 5 ? 40 + button * (kTabW + 8) : 1024 - 40 - kTabW;
        std::array<std::pair<int, int>, kLooks> sources;
        for (int look = 0; look < kLooks; ++look)
            sources[static_cast<size_t>(look)] = {look * kTabW, button * kTabH};
        rows[static_cast<size_t>(button + 1)] =
            LayoutLine(button < 5 ? "tab" : "close", 3, x, kTabY, kTabW, kTabH, sources);
    }
    for (const FlowPage& page : kFlowPages) {
        rows[static_cast<size_t>(page.lineRow)] =
            LayoutLine("lines", 2, 0, 0, 1024, 768, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
        for (const NodePlace& node : NodesOf(page)) {
            std::array<std::pair<int, int>, kLooks> sources;
            for (int look = 0; look < kLooks; ++look)
                sources[static_cast<size_t>(look)] = {look * kNodeW, node.kind * kNodeH};
            rows[static_cast<size_t>(node.row)] =
                LayoutLine("node", 1, node.x, node.y, kNodeW, kNodeH, sources);
        }
    }
    std::string text = "227,flow chart\r\nlabel,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\r\n";
    for (size_t row = 1; row < rows.size(); ++row)
        text += rows[row];
    return text;
}

// --- The affection screen ---------------------------------------------------------------------

struct HeroineLook {
    const char* name;
    int x;
    Rgba hair;
    Rgba dress;
};

const std::array<HeroineLook, 4> kHeroineLooks = {{
    {"ヌペラ", 50, {200, 120, 60}, {90, 120, 200}},
    {"ゾルミ", 240, {50, 50, 70}, {160, 60, 90}},
    {"ガトゥ", 430, {230, 210, 140}, {60, 140, 90}},
    {"ぽるけ", 620, {220, 120, 170}, {200, 160, 70}},
}};

Picture LoveBackground(Writer& writer) {
    Picture p = Backdrop({250, 210, 220}, {150, 90, 120});
    writer.Draw(p, "好感度", 50, 40, 40, {120, 40, 70, 255});
    for (const HeroineLook& h : kHeroineLooks) {
        // The floor the sprites stand above: the higher a sprite, the fonder she is.
        Plate(p, h.x - 6, 520, h.x + 134, 552, 10, {255, 255, 255, 150}, {150, 70, 100, 255});
        writer.Centred(p, h.name, h.x + 64, 526, 20, {110, 40, 70, 255});
    }
    return p;
}

// Heroine `h` in mood 0 (calm), 1 (smiling) or 2 (smitten), 128 x 192.
Picture Sprite(const HeroineLook& h, int mood) {
    Picture p(128, 192);
    const Rgba skin{250, 225, 205, 255};
    // Body, head, hair.
    for (int y = 110; y < 192; ++y)
        for (int x = 0; x < 128; ++x) {
            const double half = 26 + (y - 110) * 0.35;
            p.Over(x, y, h.dress, half - std::abs(x + 0.5 - 64) + 0.5);
        }
    Disc(p, 64, 72, 40, h.hair);
    Disc(p, 64, 80, 32, skin);
    for (int x = 30; x < 98; ++x)
        for (int y = 40; y < 66; ++y)
            p.Over(x, y, h.hair, std::min(1.0, (66 - y) / 6.0 + 0.2 - std::abs(x - 64) / 60.0));
    // Eyes and mouth by mood.
    const Rgba ink{60, 40, 40, 255};
    for (int side : {-1, 1}) {
        if (mood == 0)
            Disc(p, 64 + side * 12, 80, 3.5, ink);
        else
            Line(p, 64 + side * 12 - 5, 81, 64 + side * 12 + 5, 78 - (mood == 2 ? 1 : 0), 2.5, ink);
    }
    if (mood == 0)
        Line(p, 58, 96, 70, 96, 2, ink);
    else
        for (int i = 0; i < 10; ++i)
            Disc(p, 58 + i * 1.3, 95 + std::sin(i / 9.0 * std::numbers::pi) * 4, 1.2, ink);
    if (mood == 2) {
        Disc(p, 46, 90, 6, {250, 140, 150, 120});
        Disc(p, 82, 90, 6, {250, 140, 150, 120});
        Heart(p, 106, 26, 14, {230, 60, 90, 255});
        Heart(p, 20, 40, 9, {240, 90, 120, 230});
    } else if (mood == 1) {
        Heart(p, 108, 30, 9, {240, 110, 140, 220});
    }
    return p;
}

Picture LoveChips(Writer& writer) {
    Picture p(512, 608);
    for (size_t h = 0; h < kHeroineLooks.size(); ++h)
        for (int mood = 0; mood < 3; ++mood)
            p.Paste(Sprite(kHeroineLooks[h], mood), static_cast<int>(h) * 128, mood * 192);
    // The close button, drawn opaque: lit on the left, plain on the right.
    for (int lit = 0; lit < 2; ++lit) {
        Picture button(128, 32, {250, 210, 220, 255});
        Plate(button, 1, 1, 127, 31, 10, lit ? Rgba{230, 90, 130, 255} : Rgba{150, 70, 100, 255},
              {255, 240, 245, 255});
        writer.Centred(button, "閉じる", 64, 6, 20, {255, 255, 255, 255});
        p.Paste(button, lit ? 0 : 128, 576);
    }
    return p;
}

// --- The tarot screen -------------------------------------------------------------------------

constexpr int kCardW = 110, kCardH = 170;

struct TarotLook {
    const char* numeral;
    const char* name;
    const char* meaning1;
    const char* meaning2;
    Rgba colour;
};

const std::array<TarotLook, 6> kTarotLooks = {{
    {"Ⅰ", "魔術師", "始まりの力", "道は自分で開く", {90, 110, 220}},
    {"Ⅱ", "女教皇", "静かな知恵", "答えは書物の中", {80, 170, 200}},
    {"Ⅲ", "女帝", "実りと豊かさ", "仲間が力になる", {90, 170, 90}},
    {"Ⅳ", "皇帝", "揺るがぬ意志", "守るべきものがある", {200, 90, 60}},
    {"Ⅵ", "恋人", "心が選ぶ道", "誰かが待っている", {220, 90, 140}},
    {"ⅩⅦ", "星", "希望の光", "夜明けは近い", {230, 200, 90}},
}};

// The symbol of card `n` (0..5) around (cx, cy).
void Symbol(Picture& p, int n, double cx, double cy, double size, Rgba c) {
    switch (n) {
        case 4:
            Heart(p, cx, cy, size, c);
            break;
        case 5:
            Star(p, cx, cy, size * 1.2, c);
            break;
        default:
            for (int i = 0; i <= n; ++i) {
                const double angle = 2 * std::numbers::pi * i / (n + 1) - std::numbers::pi / 2;
                Disc(p, cx + (n ? std::cos(angle) * size * 0.6 : 0),
                     cy + (n ? std::sin(angle) * size * 0.6 : 0), size * 0.35, c);
            }
            break;
    }
}

Picture TarotTable(Writer& writer) {
    Picture p = Backdrop({40, 20, 60}, {10, 5, 20});
    for (int i = 0; i < 120; ++i) {
        const double x = std::fmod(i * 379.7, 1024), y = std::fmod(i * 211.3, 768);
        Disc(p, x, y, 1 + (i % 3) * 0.5, {255, 250, 220, static_cast<uint8_t>(90 + i % 5 * 30)});
    }
    // The cloth the cards lie on.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const double d = std::hypot((x - 520) / 300.0, (y - 330) / 290.0);
            if (d < 1)
                p.Over(x, y, {90, 30, 60, 255}, (1 - d) * 8);
        }
    writer.Draw(p, "一枚選んでください", 740, 720, 22, {240, 220, 250, 255});
    return p;
}

Picture CardFace(Writer& writer, int n) {
    const TarotLook& look = kTarotLooks[static_cast<size_t>(n)];
    Picture p(kCardW, kCardH);
    Plate(p, 1, 1, kCardW - 1, kCardH - 1, 10, {250, 244, 226, 255}, {180, 150, 80, 255});
    Plate(p, 8, 8, kCardW - 8, kCardH - 8, 6, Mix(look.colour, Rgba{255, 255, 255, 255}, 0.6),
          {180, 150, 80, 255});
    writer.Centred(p, look.numeral, kCardW / 2, 14, 18, {90, 60, 30, 255});
    Symbol(p, n, kCardW / 2.0, kCardH / 2.0 + 4, 26, look.colour);
    writer.Centred(p, look.name, kCardW / 2, kCardH - 34, 18, {90, 60, 30, 255});
    return p;
}

Picture CardBack() {
    Picture p(kCardW, kCardH);
    Plate(p, 1, 1, kCardW - 1, kCardH - 1, 10, {50, 30, 90, 255}, {210, 180, 100, 255});
    for (int i = 0; i < 6; ++i)
        Line(p, 14, 14 + i * 28, kCardW - 14, 42 + i * 28, 1.5, {210, 180, 100, 160});
    Star(p, kCardW / 2.0, kCardH / 2.0, 22, {230, 200, 120, 255});
    return p;
}

// The description beside the table, 180 x 300; an empty panel for n < 0.
Picture CardText(Writer& writer, int n) {
    Picture p(180, 300, {0, 0, 0, 0});
    Plate(p, 1, 1, 179, 299, 14, {20, 12, 36, 255}, {200, 170, 100, 255});
    if (n < 0)
        return p;
    const TarotLook& look = kTarotLooks[static_cast<size_t>(n)];
    writer.Centred(p, look.numeral, 90, 24, 24, {230, 200, 120, 255});
    writer.Centred(p, look.name, 90, 62, 28, {255, 250, 235, 255});
    Symbol(p, n, 90, 150, 30, look.colour);
    writer.Centred(p, look.meaning1, 90, 206, 18, {230, 220, 240, 255});
    writer.Centred(p, look.meaning2, 90, 240, 16, {200, 190, 220, 255});
    return p;
}

// The large picture of card n: its symbol in a glow, fading out at the edges.
Picture CardPicture(int n) {
    const TarotLook& look = kTarotLooks[static_cast<size_t>(n)];
    Picture p(380, 560);
    for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 380; ++x) {
            const double d = std::hypot((x - 190) / 190.0, (y - 280) / 280.0);
            if (d < 1)
                p.Over(x, y, Mix(look.colour, Rgba{255, 255, 255, 255}, 0.4 * (1 - d)),
                       (1 - d) * 1.6);
        }
    Symbol(p, n, 190, 280, 110, {255, 255, 255, 230});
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-demo-story-screens GRA LAYOUT\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Writer writer;
    struct Output {
        std::string name;
        Picture picture;
        bool alpha;
    };
    std::vector<Output> pictures;
    for (const FlowPage& page : kFlowPages) {
        pictures.push_back({page.background, FlowBackground(writer, page), false});
        pictures.push_back({page.lines, FlowLines(page), true});
    }
    pictures.push_back({"Flow_icon.bmp", FlowIcons(), true});
    pictures.push_back({"Flow_button.bmp", FlowButtons(writer), true});
    pictures.push_back({"好感度画面_bg.bmp", LoveBackground(writer), false});
    pictures.push_back({"好感度チップセット.bmp", LoveChips(writer), true});
    pictures.push_back({"sys_trtbg.bmp", TarotTable(writer), false});
    pictures.push_back({"tarot_r99.bmp", CardBack(), true});
    pictures.push_back({"tarot_s99.bmp", CardText(writer, -1), true});
    for (int n = 0; n < static_cast<int>(kTarotLooks.size()); ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n + 1);
        pictures.push_back({std::string("tarot_r") + number + ".bmp", CardFace(writer, n), true});
        pictures.push_back({std::string("tarot_s") + number + ".bmp", CardText(writer, n), true});
        pictures.push_back({std::string("tarot_big") + number + ".bmp", CardPicture(n), true});
    }
    int failures = 0;
    for (const Output& o : pictures) {
        if (!Write(out, o.name, o.picture, o.alpha)) {
            std::fprintf(stderr, "velmora-demo-story-screens: cannot write %s\n", o.name.c_str());
            ++failures;
        }
    }
    const std::string layout = FlowLayout();
    if (!platform::WriteFileAtomic(argv[2], reinterpret_cast<const uint8_t*>(layout.data()),
                                   layout.size())) {
        std::fprintf(stderr, "velmora-demo-story-screens: cannot write %s\n", argv[2]);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
