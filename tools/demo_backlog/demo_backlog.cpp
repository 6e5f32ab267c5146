// velmora-demo-backlog OUTDIR: draws the demo game's backlog pictures.
//
//   Backlog_BG.BMP     1024 x 768, laid over a still of the scene: a dark veil, a header band
//                      with a gold rule, a lighter column behind the entries and a rounded
//                      rail at the right that holds the scroll buttons and the thumb's track
//   Backlog_chip.bmp   72 x 174, the looks of the screen's buttons side by side at x 0 (normal),
//                      24 (hover) and 48 (pressed): the voice button (24 x 24) at y 0, the
//                      scroll buttons up 4, up 1, down 1, down 4 (24 x 31) at y 24, 55, 86 and
//                      117, the thumb (24 x 26, normal and hover only) at y 148
//
// Both are 24-bit rows followed by an alpha plane, the variant the game uses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/demo_common/picture.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

using Picture = demo::BasicPicture<Rgba>;

// Distance outside a rounded rectangle (negative inside).
double RoundedBox(double x, double y, double left, double top, double right, double bottom,
                  double radius) {
    const double qx = std::abs(x - (left + right) / 2) - ((right - left) / 2 - radius);
    const double qy = std::abs(y - (top + bottom) / 2) - ((bottom - top) / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
           radius;
}

// Distance from the segment (ax, ay)-(bx, by).
double Segment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Coverage of a shape at distance d (negative inside), anti-aliased over a pixel.
double Cover(double d) {
    return std::clamp(0.5 - d, 0.0, 1.0);
}

Rgba Mix(Rgba under, Rgba over, double amount) {
    const auto mix = [amount](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * amount));
    };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), mix(under.a, over.a)};
}

uint8_t Scale(uint8_t v, double k) {
    return static_cast<uint8_t>(std::clamp(v * k, 0.0, 255.0));
}

Picture Background() {
    Picture p(1024, 768);
    const Rgba gold{214, 182, 104, 255};
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            // The veil darkens the scene, a little more towards the bottom.
            const uint8_t shade = static_cast<uint8_t>(14 + y / 48);
            Rgba c{shade, static_cast<uint8_t>(shade + 4), static_cast<uint8_t>(shade + 26),
                   static_cast<uint8_t>(170 + y / 24)};
            if (y < 52)
                c.a = 215;
            // The gold rule under the header, fading out at both ends.
            const double rule = std::abs(fy - 53) - 0.8;
            const double fade = std::clamp(std::min(fx - 40, 984 - fx) / 200, 0.0, 1.0);
            c = Mix(c, gold, Cover(rule) * fade);
            // The entries' column: lighter, with a thin rim.
            const double column = RoundedBox(fx, fy, 40, 80, 930, 744, 16);
            if (column < 0)
                c = Mix(c, {40, 48, 84, 200}, std::min(1.0, -column / 2));
            c = Mix(c, {150, 160, 200, 230}, Cover(std::abs(column) - 0.6) * 0.7);
            // The rail of the scroll buttons, the thumb's groove inside it.
            const double rail = RoundedBox(fx, fy, 952, 54, 988, 719, 12);
            if (rail < 0)
                c = Mix(c, {10, 12, 26, 235}, std::min(1.0, -rail / 2));
            c = Mix(c, {150, 160, 200, 230}, Cover(std::abs(rail) - 0.6) * 0.7);
            const double groove = RoundedBox(fx, fy, 966, 132, 974, 627, 4);
            c = Mix(c, {70, 80, 120, 240}, Cover(groove));
            p.Set(x, y, c);
        }
    }
    return p;
}

enum Look { kNormal, kHover, kPressed };

// The colour of a button's face in each look; the pressed face also sinks by a pixel.
Rgba Face(Rgba base, int look) {
    const double k = look == kHover ? 1.3 : look == kPressed ? 0.7 : 1.0;
    return {Scale(base.r, k), Scale(base.g, k), Scale(base.b, k), 255};
}

// The voice button: a round face with a loudspeaker and two sound waves.
void VoiceButton(Picture& p, int look) {
    const int ox = look * 24;
    const double sink = look == kPressed ? 1 : 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const double fx = x + 0.5 - sink, fy = y + 0.5 - sink;
            const double disc = std::hypot(fx - 12, fy - 12) - 10.5;
            Rgba c = Face({80, 140, 215, 255}, look);
            c.a = static_cast<uint8_t>(std::lround(255 * Cover(disc)));
            const double box = RoundedBox(fx, fy, 6, 9.5, 9, 14.5, 0.5);
            const double cone =
                std::max({7.5 - fx, fx - 12.5, std::abs(fy - 12) - (2.5 + (fx - 7.5) * 0.9)});
            double waves = 99;
            for (double radius : {3.5, 6.5}) {
                const double arc = std::abs(std::hypot(fx - 12, fy - 12) - radius) - 0.7;
                // Only the right-hand part of each ring.
                waves = std::min(waves, std::max(arc, 13.5 - fx));
            }
            const double ink = std::min({box, cone, waves});
            c = Mix(c, {255, 255, 255, c.a}, Cover(ink));
            p.Set(ox + x, y, c);
        }
    }
}

// A scroll button at `top`: a rounded face with one or two chevrons pointing up or down.
void ScrollButton(Picture& p, int top, bool up, int chevrons, int look) {
    const int ox = look * 24;
    const double sink = look == kPressed ? 1 : 0;
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 24; ++x) {
            const double fx = x + 0.5 - sink, fy = y + 0.5 - sink;
            const double face = RoundedBox(fx, fy, 2, 2, 22, 29, 6);
            Rgba c = Face({70, 84, 140, 255}, look);
            c.a = static_cast<uint8_t>(std::lround(255 * Cover(face)));
            double ink = 99;
            for (int n = 0; n < chevrons; ++n) {
                const double middle = 15.5 + (chevrons == 2 ? (n == 0 ? -3.5 : 3.5) : 0);
                const double tip = up ? middle - 3 : middle + 3;
                const double foot = up ? middle + 3 : middle - 3;
                ink = std::min({ink, Segment(fx, fy, 6.5, foot, 12, tip) - 1.3,
                                Segment(fx, fy, 17.5, foot, 12, tip) - 1.3});
            }
            c = Mix(c, {255, 255, 255, c.a}, Cover(ink));
            p.Set(ox + x, top + y, c);
        }
    }
}

// The thumb: a gold pill with three grip lines.
void Thumb(Picture& p, int look) {
    const int ox = look * 24;
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 24; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            const double pill = RoundedBox(fx, fy, 3, 2, 21, 24, 6);
            Rgba c = Face({200, 168, 90, 255}, look);
            c.a = static_cast<uint8_t>(std::lround(255 * Cover(pill)));
            double grip = 99;
            for (double gy : {9.0, 13.0, 17.0})
                grip = std::min(grip, Segment(fx, fy, 8, gy, 16, gy) - 0.6);
            c = Mix(c, {90, 64, 24, c.a}, Cover(grip) * 0.8);
            p.Set(ox + x, 148 + y, c);
        }
    }
}

Picture ChipSheet() {
    Picture p(72, 174);
    for (int look : {kNormal, kHover, kPressed}) {
        VoiceButton(p, look);
        ScrollButton(p, 24, true, 2, look);
        ScrollButton(p, 55, true, 1, look);
        ScrollButton(p, 86, false, 1, look);
        ScrollButton(p, 117, false, 2, look);
    }
    Thumb(p, kNormal);
    Thumb(p, kHover);
    return p;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const Picture& p) {
    const std::vector<uint8_t> bytes = p.Encode();
    return !bytes.empty() && platform::WriteFileAtomic(folder / name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-backlog OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (const auto& [name, picture] :
         {std::pair{"Backlog_BG.BMP", Background()}, std::pair{"Backlog_chip.bmp", ChipSheet()}}) {
        if (!Write(out, name, picture)) {
            std::fprintf(stderr, "velmora-demo-backlog: cannot write %s\n", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
