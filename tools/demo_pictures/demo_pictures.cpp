// velmora-demo-pictures OUTDIR: draws the demo game's test pictures, one of each BMP variant the
// game reads and each kind of PNG, so that every decoding path is shown by the demo:
//
//   bmp24.bmp          24-bit rows, odd width (rows padded)
//   bmp24_alpha.bmp    24-bit rows followed by an alpha plane (no common tool writes these)
//   bmp32.bmp          32-bit rows with alpha in the fourth byte
//   png_rgb.png        8-bit RGB                  png_rgba.png      8-bit RGBA
//   png_rgb16.png      16-bit RGB                 png_grey.png      8-bit grey
//   png_grey4.png      4-bit grey                 png_grey_alpha.png grey with alpha
//   png_palette.png    8-bit palette              png_palette4.png  4-bit palette, with a
//                                                                   transparency chunk
//   png_interlaced.png interlaced RGBA
//
// Each picture is a 301 x 201 scene of its own colours: a diagonal gradient, a ring and the
// picture's number as a row of bars, so a picture shown in the wrong place or order is seen.
//
// velmora-demo-pictures --icon OUT.png: draws the program's 64 x 64 window icon instead.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/png_codec.h"
#include "platform/files.h"

namespace {

constexpr int kWidth = 301;
constexpr int kHeight = 201;

struct Rgba {
    uint8_t r, g, b, a;
};

// The scene of picture `index` at (x, y); alpha falls off outside the ring.
Rgba Scene(int index, int x, int y) {
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double d = std::hypot(x - cx, y - cy);
    const int t = (x + y) * 255 / (kWidth + kHeight);
    const int shifted = (t + index * 40) % 510;  // up and down again, without a seam
    Rgba c{static_cast<uint8_t>(shifted < 256 ? shifted : 509 - shifted),
           static_cast<uint8_t>(255 - t), static_cast<uint8_t>((index * 70) & 0xFF), 255};
    if (d > 60 && d < 75)
        c = {255, 255, 255, 255};
    // The number: index + 1 bars at the top left.
    if (y >= 10 && y < 30 && x >= 10 && x < 10 + 12 * (index + 1) && (x - 10) % 12 < 8) {
        c = {0, 0, 0, 255};
    }
    const double fade = std::clamp((100 - d) / 40.0, 0.0, 1.0);
    c.a = static_cast<uint8_t>(std::lround(fade * 255));
    return c;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return !bytes.empty() && platform::WriteFileAtomic(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> Bmp(int index, BmpVariant variant) {
    std::vector<uint8_t> bgr(static_cast<size_t>(kWidth) * kHeight * 3);
    std::vector<uint8_t> alpha(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba c = Scene(index, x, y);
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            bgr[i * 3] = c.b, bgr[i * 3 + 1] = c.g, bgr[i * 3 + 2] = c.r;
            alpha[i] = c.a;
        }
    }
    return EncodeBmp(variant, kWidth, kHeight, bgr.data(), kWidth * 3, alpha.data(), kWidth);
}

// Samples of the scene in PNG's own row layout for the colour type and depth.
std::vector<uint8_t> Png(int index, int colorType, int depth, bool interlaced = false) {
    const int channels = colorType == 0 || colorType == 3 ? 1
                         : colorType == 4                 ? 2
                         : colorType == 2                 ? 3
                                                          : 4;
    const size_t rowBytes = (static_cast<size_t>(kWidth) * channels * depth + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * kHeight, 0);
    PngSource src;
    src.width = kWidth, src.height = kHeight, src.bitDepth = depth, src.colorType = colorType;
    src.interlaced = interlaced;
    const int levels = 1 << std::min(depth, 8);
    if (colorType == 3) {
        // A palette of the scene's gradient; the first entries see through.
        for (int i = 0; i < levels; ++i) {
            const Rgba c = Scene(index, i * (kWidth - 1) / (levels - 1), kHeight / 2);
            src.palette.insert(src.palette.end(), {c.r, c.g, c.b});
        }
        if (depth < 8)
            src.transparency = {0, 128};
    }
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = &rows[rowBytes * y];
        for (int x = 0; x < kWidth; ++x) {
            const Rgba c = Scene(index, x, y);
            const int grey = (c.r * 3 + c.g * 6 + c.b) / 10;
            int samples[4] = {c.r, c.g, c.b, c.a};
            if (colorType == 0 || colorType == 4)
                samples[0] = grey, samples[1] = c.a;
            if (colorType == 3)
                samples[0] = x * (levels - 1) / (kWidth - 1);
            for (int ch = 0; ch < channels; ++ch) {
                const size_t bit = (static_cast<size_t>(x) * channels + ch) * depth;
                if (depth == 16) {
                    // The low byte differs from the high one, so cutting to 8 bits shows.
                    const int v = samples[ch] << 8 | (255 - samples[ch]);
                    row[bit / 8] = static_cast<uint8_t>(v >> 8);
                    row[bit / 8 + 1] = static_cast<uint8_t>(v);
                } else if (colorType == 3) {
                    row[bit / 8] |= static_cast<uint8_t>(samples[ch] << (8 - depth - bit % 8));
                } else {
                    const int v = samples[ch] >> (8 - depth);
                    row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
                }
            }
        }
    }
    src.rows = rows.data();
    src.rowBytes = rowBytes;
    return EncodePng(src);
}

// The window icon: a disc shading from violet at the top to gold at the bottom, with a soft
// edge, a pale crescent moon and a small star, on a transparent ground.
std::vector<uint8_t> Icon() {
    constexpr int kSize = 64;
    std::vector<uint8_t> rows(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = std::hypot(px - 32, py - 32);
            const double t = py / kSize;
            double r = 90 + 150 * t, g = 50 + 140 * t, b = 170 - 120 * t;
            // The crescent: a bright disc with a darker one cut out of it.
            if (std::hypot(px - 27, py - 28) < 15 && std::hypot(px - 33, py - 23) >= 13)
                r = 250, g = 246, b = 220;
            // A four-pointed star at the upper right.
            const double sx = std::abs(px - 45), sy = std::abs(py - 19);
            if (sx * sy < 3 && sx + sy < 8)
                r = g = b = 255;
            const double alpha = std::clamp(30.5 - d, 0.0, 1.0);
            uint8_t* p = &rows[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b), p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
    PngSource src;
    src.width = kSize, src.height = kSize, src.colorType = 6, src.bitDepth = 8;
    src.rows = rows.data();
    src.rowBytes = static_cast<size_t>(kSize) * 4;
    return EncodePng(src);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icon") {
        if (Write(argv[2], Icon()))
            return 0;
        std::fprintf(stderr, "velmora-demo-pictures: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-pictures OUTDIR | --icon OUT.png\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    struct Picture {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Picture pictures[] = {
        {"bmp24.bmp", Bmp(0, BmpVariant::k24)},
        {"bmp24_alpha.bmp", Bmp(1, BmpVariant::k24WithAlphaPlane)},
        {"bmp32.bmp", Bmp(2, BmpVariant::k32)},
        {"png_rgb.png", Png(3, 2, 8)},
        {"png_rgba.png", Png(4, 6, 8)},
        {"png_rgb16.png", Png(5, 2, 16)},
        {"png_grey.png", Png(6, 0, 8)},
        {"png_grey4.png", Png(7, 0, 4)},
        {"png_grey_alpha.png", Png(8, 4, 8)},
        {"png_palette.png", Png(9, 3, 8)},
        {"png_palette4.png", Png(10, 3, 4)},
        {"png_interlaced.png", Png(11, 6, 8, true)},
    };
    int failures = 0;
    for (const Picture& p : pictures) {
        if (!Write(out / p.name, p.bytes)) {
            std::fprintf(stderr, "velmora-demo-pictures: cannot write %s\n",
                         (out / p.name).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
