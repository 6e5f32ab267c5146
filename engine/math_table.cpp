#include "engine/math_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Pi as the system takes it for the float sine table: 3.141592.
constexpr double kFloatSineStep = 0.00153398046875;  // 3.141592 / 2048
constexpr double kInvPi = 0.3183098861837907;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kStep1024 = 0.006135923151542565;  // 2 pi / 1024

constexpr uint8_t kDither[16] = {10, 4, 6, 8, 12, 0, 2, 14, 7, 9, 11, 5, 3, 15, 13, 1};

// A level from a value in -1024..1024: negative values wrap up by 1024, the others are taken
// modulo 1024; both truncate toward zero.
int16_t Level(double a) {
    if (a < 0)
        return static_cast<int16_t>(static_cast<int>(a + 1024));
    return static_cast<int16_t>(static_cast<int>(std::fmod(a, 1024)));
}

int16_t DistanceLevel(double r) {
    return static_cast<int16_t>(static_cast<int>(std::fmod(r, 1024)));
}

int16_t RippleLevel(double r) {
    double v = r * kTwoOverPi;
    if (!(v > kTwoPi))
        v = kTwoPi;
    return Level(1024 * std::sin(kTwoPi / v));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool ReadBytes(std::FILE* f, uint8_t* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

// 16-bit values are stored little-endian whatever the host.
bool ReadInt16s(std::FILE* f, std::vector<int16_t>& out) {
    std::vector<uint8_t> raw(out.size() * 2);
    if (!ReadBytes(f, raw.data(), raw.size()))
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    }
    return true;
}

}  // namespace

const std::vector<float>& FloatSineTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(CMathTable::kSinTableCount);
        for (int i = 0; i < CMathTable::kSinTableCount; ++i) {
            t[i] = static_cast<float>(std::sin(i * kFloatSineStep));
        }
        return t;
    }();
    return table;
}

int CMathTable::Build(int w, int h, const std::filesystem::path& cacheFile) {
    if (w <= 0 || h <= 0)
        return 1;
    Alloc(w, h);
    sinTable = FloatSineTable();
    if (ReadCache(cacheFile))
        return 0;
    ComputeThresholdAndDither();
    ComputeLevels();
    ComputeSineCosine1024();
    return 0;
}

void CMathTable::Alloc(int w, int h) {
    width_ = w;
    height_ = h;
    const size_t pixels = static_cast<size_t>(w) * h;
    for (auto* t : {&angleTable, &distanceTable, &topAngleTable, &topDistanceTable, &rippleTable,
                    &rippleDistanceTable}) {
        t->assign(pixels, 0);
    }
    sin1024.assign(kSin1024Count, 0);
    cos1024.assign(kSin1024Count, 0);
    thresholdTable.assign(kThresholdCount, 0);
    ditherTable.assign(pixels, 0);
}

void CMathTable::Free() {
    for (auto* t : {&angleTable, &distanceTable, &topAngleTable, &topDistanceTable, &rippleTable,
                    &rippleDistanceTable, &sin1024, &cos1024}) {
        std::vector<int16_t>().swap(*t);
    }
    std::vector<uint8_t>().swap(thresholdTable);
    std::vector<uint8_t>().swap(ditherTable);
    std::vector<float>().swap(sinTable);
    width_ = height_ = 0;
}

// The cache holds the integer tables back to back in its own order. Anything short of the full
// set is ignored, so a damaged file costs only the time to compute the tables.
bool CMathTable::ReadCache(const std::filesystem::path& cacheFile) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(cacheFile.c_str(), "rb"));
    if (!f)
        return false;
    return ReadBytes(f.get(), ditherTable.data(), ditherTable.size()) &&
           ReadBytes(f.get(), thresholdTable.data(), thresholdTable.size()) &&
           ReadInt16s(f.get(), angleTable) && ReadInt16s(f.get(), topAngleTable) &&
           ReadInt16s(f.get(), rippleTable) && ReadInt16s(f.get(), distanceTable) &&
           ReadInt16s(f.get(), topDistanceTable) && ReadInt16s(f.get(), rippleDistanceTable) &&
           ReadInt16s(f.get(), sin1024) && ReadInt16s(f.get(), cos1024);
}

void CMathTable::ComputeThresholdAndDither() {
    // Read with a stride of 1024: 0 for a level below 512, (level - 512) / 2 from 512 on.
    const int half = kThresholdCount / 2;
    std::memset(thresholdTable.data(), 0, half);
    for (int v = 0; v < 256; ++v)
        std::memset(thresholdTable.data() + half + v * 2048, v, 2048);

    for (int y = 0; y < height_; ++y) {
        uint8_t* row = ditherTable.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            row[x] = kDither[(y & 3) * 4 + (x & 3)];
    }
}

// Each value depends only on the offset from its centre, and the angle is odd in the vertical
// offset while every distance is even in both, so one atan2 row serves the top table and two
// rows of the centred table, and one hypot serves up to four pixels of every distance table.
void CMathTable::ComputeLevels() {
    const int w = width_, h = height_, hw = w / 2, hh = h / 2;
    const auto at = [w](std::vector<int16_t>& t, int x, int y) -> int16_t& {
        return t[static_cast<size_t>(y) * w + x];
    };

    std::vector<double> angles(w);
    for (int t = 0; t < h; ++t) {
        for (int x = 0; x < w; ++x)
            angles[x] = std::atan2(static_cast<double>(t), x - hw);
        for (int x = 0; x < w; ++x)
            at(topAngleTable, x, t) = Level(1024 * std::sin(angles[x] * kInvTwoPi));
        const bool below = hh + t<h, above = t> 0 && hh - t >= 0;
        if (!below && !above)
            continue;
        for (int x = 0; x < w; ++x) {
            const double a = 1024 * std::sin(angles[x] * kInvPi);
            if (below)
                at(angleTable, x, hh + t) = Level(a);
            if (above)
                at(angleTable, x, hh - t) = Level(-a);
        }
    }

    // |dx| runs to hw on the left and to w - 1 - hw on the right.
    for (int ay = 0; ay < h; ++ay) {
        const bool centred = ay <= hh;
        for (int ax = 0; ax <= hw; ++ax) {
            const double r = std::hypot(static_cast<double>(ax), static_cast<double>(ay));
            const int16_t distance = DistanceLevel(r);
            const int16_t ripple = centred ? RippleLevel(r) : 0;
            for (int x : {hw - ax, hw + ax}) {
                if (x >= w)
                    continue;
                at(topDistanceTable, x, ay) = distance;
                if (!centred)
                    continue;
                for (int y : {hh - ay, hh + ay}) {
                    if (y >= h)
                        continue;
                    at(distanceTable, x, y) = distance;
                    at(rippleDistanceTable, x, y) = distance;
                    at(rippleTable, x, y) = ripple;
                }
            }
        }
    }
}

void CMathTable::ComputeSineCosine1024() {
    for (int i = 0; i < kSin1024Count; ++i) {
        const double angle = i * kStep1024;
        sin1024[i] = static_cast<int16_t>(static_cast<int>(1024 * std::sin(angle)));
        cos1024[i] = static_cast<int16_t>(static_cast<int>(1024 * std::cos(angle)));
    }
}
