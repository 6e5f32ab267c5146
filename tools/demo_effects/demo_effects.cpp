// velmora-demo-effects OUTDIR: draws the demo game's transition and weather pictures.
//
//   rule_diagonal.bmp  rule mask: a diagonal sweep with a fine ripple      (1024 x 768, grey)
//   rule_iris.bmp      rule mask: an iris closing on the centre, petals     (1024 x 768, grey)
//   rule_blinds.bmp    rule mask: slanted blinds that open in turn          (1024 x 768, grey)
//   grad_side.bmp      gradient for wipes from the left or right: 255 to 0 over 256 pixels,
//                      wavy, screen height                                  (256 x 768, grey)
//   grad_edge.bmp      gradient for wipes from the top or bottom            (1024 x 192, grey)
//   pattern.bmp        pattern strip: 8 frames of a 64 x 64 star closing over the cell,
//                      alpha in the fourth byte                             (512 x 64)
//   雪.bmp 雪2.bmp 雪3.bmp       snow flakes on black, added to the scene (32, 24 and 16 square)
//   chaha00.bmp chaha01.bmp chaha02.bmp  leaf sheets with alpha: 6 frames of 80 x 64, 8 of
//                      80 x 80 and 8 of 112 x 48, each frame the leaf turned a little further
//
// The masks are read as grey planes (their blue channel): darker pixels turn first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "platform/files.h"

namespace {

constexpr double kPi = 3.14159265358979;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

uint8_t Level(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

std::vector<uint8_t> Draw(int w, int h, BmpVariant variant,
                          const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3), alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = pixel(x, y);
            const size_t i = static_cast<size_t>(y) * w + x;
            bgr[i * 3] = c.b, bgr[i * 3 + 1] = c.g, bgr[i * 3 + 2] = c.r;
            alpha[i] = c.a;
        }
    }
    return EncodeBmp(variant, w, h, bgr.data(), static_cast<size_t>(w) * 3, alpha.data(),
                     static_cast<size_t>(w));
}

std::vector<uint8_t> Grey(int w, int h, const std::function<double(int x, int y)>& level) {
    return Draw(w, h, BmpVariant::k24, [&](int x, int y) {
        const uint8_t v = Level(level(x, y));
        return Rgba{v, v, v, 255};
    });
}

// A soft six-armed flake of `size` pixels, bright at the centre, on black.
std::vector<uint8_t> Flake(int size) {
    return Draw(size, size, BmpVariant::k24, [size](int x, int y) {
        const double c = (size - 1) / 2.0, dx = x - c, dy = y - c;
        const double r = std::hypot(dx, dy) / c, a = std::atan2(dy, dx);
        const double arms = 0.55 + 0.45 * std::pow(std::fabs(std::cos(3 * a)), 6);
        const double v = std::clamp(1.0 - r / arms, 0.0, 1.0);
        const uint8_t level = Level(255 * v * v);
        return Rgba{level, level, static_cast<uint8_t>(std::min(255, level + 12)), 255};
    });
}

// A leaf sheet: `frames` frames of fw x fh side by side, the leaf seen turning about its long
// axis (narrower, then wider again), with a soft edge and a darker midrib.
std::vector<uint8_t> LeafSheet(int fw, int fh, int frames, Rgba colour) {
    return Draw(fw * frames, fh, BmpVariant::k32, [=](int x, int y) {
        const int f = x / fw;
        const double turn = 0.35 + 0.65 * std::fabs(std::cos(kPi * f / frames));
        const double cx = fw / 2.0, cy = fh / 2.0;
        const double u = (x % fw - cx) / (fw * 0.46), v = (y - cy) / (fh * 0.42 * turn);
        // A leaf outline: an ellipse pinched to points at both ends.
        const double width = std::max(0.0, 1.0 - u * u) * (1.0 - 0.35 * std::fabs(u));
        const double inside = width - std::fabs(v) * std::sqrt(std::max(width, 0.0001));
        const double edge = std::clamp(inside * 12, 0.0, 1.0);
        const double shade = 0.75 + 0.25 * (1.0 - std::fabs(v)) - (std::fabs(v) < 0.06 ? 0.2 : 0);
        return Rgba{Level(colour.r * shade), Level(colour.g * shade), Level(colour.b * shade),
                    Level(255 * edge)};
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-effects OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    constexpr int kW = 1024, kH = 768;
    struct Picture {
        const char* name;  // UTF-8
        std::vector<uint8_t> bytes;
    };
    const Picture pictures[] = {
        {"rule_diagonal.bmp", Grey(kW, kH,
                                   [](int x, int y) {
                                       return (x + y) * 235.0 / (kW + kH) +
                                              10 * std::sin(x / 23.0) * std::cos(y / 31.0) + 10;
                                   })},
        {"rule_iris.bmp", Grey(kW, kH,
                               [](int x, int y) {
                                   const double dx = x - kW / 2.0, dy = y - kH / 2.0;
                                   const double r =
                                       std::hypot(dx, dy) / std::hypot(kW / 2.0, kH / 2.0);
                                   const double petals = 0.06 * std::cos(5 * std::atan2(dy, dx));
                                   return 255 * (1.0 - std::clamp(r + petals, 0.0, 1.0));
                               })},
        {"rule_blinds.bmp", Grey(kW, kH,
                                 [](int x, int y) {
                                     const int band = (x + y / 2) / 64;
                                     const int within = (x + y / 2) % 64;
                                     return band * 255.0 / 20 / 2 + within * 2.0;
                                 })},
        {"grad_side.bmp",
         Grey(256, kH,
              [](int x, int y) { return 255 - x + 6 * std::sin(y / 40.0) * (x > 6 && x < 249); })},
        {"grad_edge.bmp", Grey(kW, 192,
                               [](int x, int y) {
                                   return 255 - y * 255.0 / 191 +
                                          5 * std::sin(x / 50.0) * (y > 5 && y < 186);
                               })},
        {"pattern.bmp", Draw(8 * 64, 64, BmpVariant::k32,
                             [](int x, int y) {
                                 // Frame f covers the cell up to a star of growing radius.
                                 const int f = x / 64;
                                 const double dx = x % 64 - 31.5, dy = y - 31.5;
                                 const double star = 1.0 + 0.25 * std::cos(4 * std::atan2(dy, dx));
                                 const double r = std::hypot(dx, dy) / (46.0 * star);
                                 const double open = f / 7.0;
                                 const double a = std::clamp((r - open) * 8 + 1, 0.0, 1.0);
                                 return Rgba{40, 30, 70, Level(255 * a * (1.0 - open * 0.2))};
                             })},
        {"雪.bmp", Flake(32)},
        {"雪2.bmp", Flake(24)},
        {"雪3.bmp", Flake(16)},
        {"chaha00.bmp", LeafSheet(80, 64, 6, {200, 110, 40, 255})},
        {"chaha01.bmp", LeafSheet(80, 80, 8, {220, 60, 30, 255})},
        {"chaha02.bmp", LeafSheet(112, 48, 8, {190, 160, 50, 255})},
    };
    int failures = 0;
    for (const Picture& p : pictures) {
        const std::filesystem::path path = out / p.name;
        if (p.bytes.empty() || !platform::WriteFileAtomic(path, p.bytes.data(), p.bytes.size())) {
            std::fprintf(stderr, "velmora-demo-effects: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
