// velmora-demo-images gra|dat OUTDIR: draws the pictures of the demo game's scenes, or writes
// the data files that go with them. The transitions' masks and the weather's sprites come from
// velmora-demo-effects.
//
//   gra: bg_room.bmp (24-bit)    a room at dusk: gradient wall, window with its frame, floor
//        bg_sky.png (RGB)        a sky gradient with the sun and a hill
//        ev_garden.bmp (24-bit)  the event picture of the demo's CG list
//        chara_a.bmp (32-bit)    a girl in a red dress, soft alpha edges (300 x 600)
//        chara_b.png (RGBA)      a boy in blue (300 x 600)
//        mouth_smile.bmp         parts laid over chara_a's face (32-bit, 40 x 16)
//        eyes_a.bmp              the eye sheet: open, half, closed, half (4 x 80 x 24)
//        star0..3.bmp, star_glow.bmp  frames of the frame animation (64 x 64 with alpha)
//        hl_garden.bmp           the highlight of ev_garden.bmp (grey: the blue is the mask)
//   dat: eyes_a.dat              the eye sheet's animation definition (1392 bytes)
//
// The colours are fixed so that the end-to-end tests can look for them: the room's wall at
// the top is (40, 60, 120), chara_a's dress (200, 80, 100), chara_b's (70, 110, 200).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/byte_io.h"
#include "engine/png_codec.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

uint8_t Mix(int a, int b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}

Rgba Lerp(Rgba a, Rgba b, double t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

class Canvas {
public:
    Canvas(int w, int h, Rgba fill = {}) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

    int Width() const { return w_; }
    int Height() const { return h_; }
    Rgba& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }

    // Paints `c` over every pixel where coverage(x, y) > 0, with that coverage (0..1).
    void Paint(Rgba c, const std::function<double(double, double)>& coverage) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const double k = coverage(x + 0.5, y + 0.5) * c.a / 255.0;
                if (k <= 0)
                    continue;
                Rgba& d = At(x, y);
                const Rgba top{c.r, c.g, c.b, 255};
                const uint8_t alpha = Mix(d.a, 255, k);
                d = Lerp(d, top, k);
                d.a = alpha;
            }
        }
    }
    // A disc or ellipse with an edge `soft` pixels wide.
    void Ellipse(double cx, double cy, double rx, double ry, Rgba c, double soft = 1.5) {
        Paint(c, [=](double x, double y) {
            const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
            const double edge = (1 - d) * std::min(rx, ry) / soft;
            return std::clamp(edge, 0.0, 1.0);
        });
    }
    void Rect(double x0, double y0, double x1, double y1, Rgba c) {
        Paint(c, [=](double x, double y) {
            return x >= x0 && x < x1 && y >= y0 && y < y1 ? 1.0 : 0.0;
        });
    }
    void VerticalGradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < h_; ++y) {
            const Rgba c = Lerp(top, bottom, static_cast<double>(y) / (h_ - 1));
            for (int x = 0; x < w_; ++x)
                At(x, y) = c;
        }
    }

    void Split(std::vector<uint8_t>& bgr, std::vector<uint8_t>& alpha) const {
        bgr.resize(px_.size() * 3);
        alpha.resize(px_.size());
        for (size_t i = 0; i < px_.size(); ++i) {
            bgr[i * 3] = px_[i].b;
            bgr[i * 3 + 1] = px_[i].g;
            bgr[i * 3 + 2] = px_[i].r;
            alpha[i] = px_[i].a;
        }
    }
    std::vector<uint8_t> Bmp(BmpVariant variant) const {
        std::vector<uint8_t> bgr, alpha;
        Split(bgr, alpha);
        return EncodeBmp(variant, w_, h_, bgr.data(), static_cast<size_t>(w_) * 3,
                         variant == BmpVariant::k24 ? nullptr : alpha.data(),
                         static_cast<size_t>(w_));
    }
    std::vector<uint8_t> Png(bool withAlpha) const {
        const int channels = withAlpha ? 4 : 3;
        std::vector<uint8_t> rows(px_.size() * channels);
        for (size_t i = 0; i < px_.size(); ++i) {
            const uint8_t v[4] = {px_[i].r, px_[i].g, px_[i].b, px_[i].a};
            std::copy(v, v + channels, rows.begin() + static_cast<ptrdiff_t>(i * channels));
        }
        PngSource source;
        source.width = w_;
        source.height = h_;
        source.colorType = withAlpha ? 6 : 2;
        source.rows = rows.data();
        source.rowBytes = static_cast<size_t>(w_) * channels;
        return EncodePng(source);
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

constexpr Rgba kOpaque(uint8_t r, uint8_t g, uint8_t b) {
    return {r, g, b, 255};
}

Canvas Room() {
    Canvas c(1024, 768);
    c.VerticalGradient(kOpaque(40, 60, 120), kOpaque(150, 120, 110));
    c.Rect(0, 560, 1024, 768, kOpaque(120, 90, 60));
    c.Rect(0, 560, 1024, 566, kOpaque(90, 60, 40));
    // The window: its frame, the evening sky through it, the bars.
    c.Rect(96, 96, 404, 354, kOpaque(230, 220, 200));
    c.Rect(104, 104, 396, 346, kOpaque(250, 170, 120));
    c.Ellipse(300, 300, 40, 40, kOpaque(255, 230, 150), 6);
    c.Rect(246, 104, 254, 346, kOpaque(230, 220, 200));
    c.Rect(104, 221, 396, 229, kOpaque(230, 220, 200));
    // A shelf on the right.
    c.Rect(700, 300, 900, 560, kOpaque(110, 70, 50));
    for (int shelf = 0; shelf < 3; ++shelf)
        c.Rect(710, 320 + shelf * 80, 890, 380 + shelf * 80, kOpaque(70, 45, 30));
    return c;
}

Canvas Sky() {
    Canvas c(1024, 768);
    c.VerticalGradient(kOpaque(90, 150, 230), kOpaque(220, 235, 250));
    c.Ellipse(800, 150, 80, 80, kOpaque(255, 240, 160), 10);
    c.Ellipse(400, 900, 700, 320, kOpaque(90, 160, 80), 4);
    return c;
}

Canvas Garden() {
    Canvas c(1024, 768);
    c.VerticalGradient(kOpaque(150, 200, 240), kOpaque(60, 140, 70));
    for (int i = 0; i < 12; ++i) {
        const double x = 60 + i * 85, y = 520 + (i % 3) * 60;
        c.Ellipse(x, y, 26, 26, i % 2 ? kOpaque(240, 120, 160) : kOpaque(250, 230, 90), 3);
    }
    c.Rect(480, 300, 540, 560, kOpaque(110, 80, 50));
    c.Ellipse(510, 260, 150, 110, kOpaque(50, 120, 60), 5);
    return c;
}

// A standing figure in a dress: hair, face, body.
Canvas Figure(Rgba dress, Rgba hair) {
    Canvas c(300, 600);
    c.Ellipse(150, 420, 120, 200, dress, 3);                 // dress
    c.Ellipse(150, 250, 70, 60, dress, 3);                   // shoulders
    c.Rect(135, 180, 165, 215, kOpaque(250, 220, 190));      // neck
    c.Ellipse(150, 110, 78, 85, hair, 3);                    // hair behind
    c.Ellipse(150, 125, 62, 70, kOpaque(250, 220, 190), 3);  // face
    c.Ellipse(150, 68, 66, 32, hair, 3);                     // fringe
    return c;
}

Canvas Mouth() {
    Canvas c(40, 16);
    c.Ellipse(20, 6, 16, 8, kOpaque(200, 70, 80), 2);
    c.Ellipse(20, 3, 16, 6, kOpaque(250, 220, 190), 1);  // the upper lip's curve: a smile
    return c;
}

// Four frames of 80 x 24: open, half, closed, half.
Canvas Eyes() {
    Canvas c(320, 24);
    const double heights[] = {9, 4, 1, 4};
    for (int f = 0; f < 4; ++f) {
        for (double ex : {22.0, 58.0}) {
            const double cx = f * 80 + ex;
            c.Ellipse(cx, 12, 11, heights[f] + 1, kOpaque(250, 245, 240), 1);
            if (heights[f] > 1)
                c.Ellipse(cx, 12, 6, heights[f], kOpaque(60, 40, 90), 1);
            else
                c.Rect(cx - 10, 11, cx + 10, 13, kOpaque(60, 40, 50));
        }
    }
    return c;
}

Canvas Star(int frame, Rgba colour) {
    Canvas c(64, 64);
    const double turn = frame * 3.14159265 / 10;
    c.Paint(colour, [=](double x, double y) {
        const double dx = x - 32, dy = y - 32;
        const double angle = std::atan2(dy, dx) + turn;
        const double radius = 14 + 14 * std::pow(std::abs(std::cos(2.5 * angle)), 3);
        return std::clamp(radius - std::hypot(dx, dy), 0.0, 1.0);
    });
    return c;
}

// A grey picture from a level function: the game reads its blue channel as a plane.
Canvas Grey(int w, int h, const std::function<int(int, int)>& level) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t v = static_cast<uint8_t>(std::clamp(level(x, y), 0, 255));
            c.At(x, y) = {v, v, v, 255};
        }
    }
    return c;
}

// The eye sheet's definition: frames 0 to 3 of eyes_a.bmp, open long, blinking fast.
std::vector<uint8_t> EyeDefinition() {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    const int durations[] = {75, 2, 3, 2};
    for (int f = 0; f < 40; ++f) {
        const bool used = f < 4;
        for (int v :
             {used ? f * 80 : 0, 0, used ? 80 : 0, used ? 24 : 0, 0, 0, used ? durations[f] : 0})
            out.WriteI32(v);
    }
    out.WriteI32(0);
    out.WriteI32(0);  // loops for ever
    out.WriteU8(0);
    char name[260] = "eyes_a.bmp";
    out.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(name), sizeof(name)));
    out.WriteU8(0);  // through the sheet's alpha
    out.WriteZeros(2);
    return bytes;
}

struct File {
    std::string name;  // UTF-8
    std::vector<uint8_t> bytes;
};

std::vector<File> PictureFiles() {
    std::vector<File> files = {
        {"bg_room.bmp", Room().Bmp(BmpVariant::k24)},
        {"bg_sky.png", Sky().Png(false)},
        {"ev_garden.bmp", Garden().Bmp(BmpVariant::k24)},
        {"chara_a.bmp", Figure(kOpaque(200, 80, 100), kOpaque(90, 50, 40)).Bmp(BmpVariant::k32)},
        {"chara_b.png", Figure(kOpaque(70, 110, 200), kOpaque(30, 30, 40)).Png(true)},
        {"mouth_smile.bmp", Mouth().Bmp(BmpVariant::k32)},
        {"eyes_a.bmp", Eyes().Bmp(BmpVariant::k24WithAlphaPlane)},
        {"star_glow.bmp", Star(0, kOpaque(255, 255, 255)).Bmp(BmpVariant::k32)},
        {"hl_garden.bmp",
         Grey(1024, 768,
              [](int x, int y) { return static_cast<int>(200 - std::hypot(x - 510, y - 330) / 2); })
             .Bmp(BmpVariant::k24)},
    };
    const Rgba starColours[] = {kOpaque(255, 220, 60), kOpaque(255, 160, 60),
                                kOpaque(255, 100, 120), kOpaque(200, 120, 255)};
    for (int f = 0; f < 4; ++f) {
        files.push_back(
            {"star" + std::to_string(f) + ".bmp", Star(f, starColours[f]).Bmp(BmpVariant::k32)});
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "gra" && kind != "dat") {
        std::fprintf(stderr, "usage: velmora-demo-images gra|dat OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::vector<File> files =
        kind == "gra" ? PictureFiles() : std::vector<File>{{"eyes_a.dat", EyeDefinition()}};
    int failures = 0;
    for (const File& f : files) {
        const std::filesystem::path path = out / std::filesystem::path(f.name);
        if (f.bytes.empty() || !platform::WriteFileAtomic(path, f.bytes.data(), f.bytes.size())) {
            std::fprintf(stderr, "velmora-demo-images: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
