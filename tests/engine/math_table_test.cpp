/*
 * Compares the lookup tables with a slow pixel-by-pixel computation and with points worked out by
 * hand, then tries the cache file and an empty screen. When a test wants the tables computed it
 * passes a path that names no file, and when it wants them loaded it first writes a cache through
 * the shared helper. The remaining tests cover vector negation and the 4 by 4 matrix, which is
 * applied to row vectors from the right, so a translation sits in the last row.
 */
#include "engine/math_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/matrix4.h"
#include "engine/vector3.h"
#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tables straight from their definitions, one pixel at a time, without the symmetries the
// real build uses.
struct DirectTables {
    std::vector<int16_t> angle, distance, topAngle, topDistance, ripple;

    // Wraps a level between -1024 and 1024. A negative one is raised by 1024 before it is
    // truncated, so -0.5 becomes 1023 and not 0, while -1024 and 1024 both come out as 0.
    static int16_t Level(double a) {
        return static_cast<int16_t>(a < 0 ? static_cast<int>(a + 1024)
                                          : static_cast<int>(std::fmod(a, 1024)));
    }

    DirectTables(int w, int h) {
        const int hw = w / 2, hh = h / 2;
        // Rows outside, columns inside: entry (x, y) lands at y * w + x, the layout that the
        // whole-table comparisons rely on.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double dx = x - hw, dy = y - hh, r = std::hypot(dx, dy);
                // The angle divided by pi lies between -1 and 1 and is then taken as radians.
                // Straight left of the centre that gives sin 1 and level 861; just above that line
                // the sine nears -sin 1, which wraps to about 162.
                angle.push_back(Level(1024 * std::sin(std::atan2(dy, dx) * 0.3183098861837907)));
                distance.push_back(static_cast<int16_t>(std::fmod(r, 1024)));
                // The centre is now the middle of the top edge, so y is never negative and the
                // argument of the sine stays within 0 to 0.5.
                topAngle.push_back(
                    Level(1024 * std::sin(std::atan2(double(y), dx) * 0.15915494309189535)));
                topDistance.push_back(static_cast<int16_t>(std::fmod(std::hypot(dx, y), 1024)));
                double v = r * 0.6366197723675814;
                // Holding v at two pi or more keeps the quotient below at 1 or less and avoids a
                // division by zero at the centre. Pixels within about 9.87 of it therefore share
                // the level 861.
                if (!(v > 6.283185307179586))
                    v = 6.283185307179586;
                ripple.push_back(Level(1024 * std::sin(6.283185307179586 / v)));
            }
        }
    }
};

// Lays out a cache the way Build reads it: two tables of one byte an entry, then eight of 16-bit
// values. Nothing in the file names a table, so the order matters. `cut` drops that many bytes
// from the end and must not exceed the size, or the unsigned subtraction wraps.
void WriteCache(const CMathTable& t, const fs::path& path, size_t cut) {
    std::string bytes(t.ditherTable.begin(), t.ditherTable.end());
    bytes.append(t.thresholdTable.begin(), t.thresholdTable.end());
    for (auto* table : {&t.angleTable, &t.topAngleTable, &t.rippleTable, &t.distanceTable,
                        &t.topDistanceTable, &t.rippleDistanceTable, &t.sin1024, &t.cos1024}) {
        for (int16_t v : *table) {
            // Low byte first, whatever the host's order: -3 is written as FD FF.
            bytes.push_back(static_cast<char>(v & 0xFF));
            bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        }
    }
    bytes.resize(bytes.size() - cut);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper only; the calling test runs on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(MathTable, LevelTablesMatchTheirDefinitions) {
    // The game's screen, and an odd one whose centre splits it unevenly.
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{37, 23}}) {
        CMathTable t;
        ASSERT_EQ(t.Build(w, h, "no such cache"), 0);
        DirectTables direct(w, h);
        EXPECT_EQ(t.angleTable, direct.angle) << w;
        EXPECT_EQ(t.distanceTable, direct.distance) << w;
        EXPECT_EQ(t.rippleDistanceTable, direct.distance) << w;
        EXPECT_EQ(t.topAngleTable, direct.topAngle) << w;
        EXPECT_EQ(t.topDistanceTable, direct.topDistance) << w;
        EXPECT_EQ(t.rippleTable, direct.ripple) << w;
    }
}

TEST(MathTable, ListedPoints) {
    CMathTable t;
    ASSERT_EQ(t.Build(1024, 768, "no such cache"), 0);
    const auto at = [&](const std::vector<int16_t>& table, int x, int y) {
        return table[y * 1024 + x];
    };
    EXPECT_EQ(at(t.angleTable, 512, 384), 0);
    EXPECT_EQ(at(t.rippleTable, 512, 384), 861);  // trunc(1024 sin 1)
    // A 3-4-5 triangle, so the distance is exactly 50.
    EXPECT_EQ(at(t.distanceTable, 512 + 30, 384 + 40), 50);
    EXPECT_EQ(at(t.topAngleTable, 700, 0), 0);
    EXPECT_EQ(at(t.topAngleTable, 100, 0), 490);  // trunc(1024 sin 0.5)
    // A full turn has 1024 steps, which makes 256 a quarter. Unlike the screen tables, these keep
    // 1024 and negative values unwrapped.
    EXPECT_EQ(t.sin1024[256], 1024);
    EXPECT_EQ(t.cos1024[256], 0);
    EXPECT_EQ(t.sin1024[0], 0);
    EXPECT_EQ(t.cos1024[0], 1024);
    EXPECT_EQ(t.sin1024[768], -1024);

    // A level e read with stride 1024: 0 below 512, (e - 512) / 2 from there.
    for (auto [e, want] : {std::pair{0, 0}, {511, 0}, {512, 0}, {514, 1}, {1023, 255}}) {
        // Looks at the first entry of row e. 514 gives (514 - 512) / 2 = 1, and 1023 gives 511 /
        // 2, truncated to 255.
        EXPECT_EQ(t.thresholdTable[e * 1024], want) << e;
    }
    EXPECT_EQ(t.ditherTable[0], 10);
    // The pattern repeats every 4 rows and columns: 5 mod 4 is 1 and 6 mod 4 is 2.
    EXPECT_EQ(t.ditherTable[5 * 1024 + 6], 2);  // row 1, column 2 of the pattern
    EXPECT_EQ(t.ditherTable[3 * 1024 + 7], 1);

    EXPECT_FLOAT_EQ(t.sinTable[1024], 1.0f);
    EXPECT_EQ(t.sinTable, FloatSineTable());
}

TEST(MathTable, CacheIsUsedOnlyWhenCompleteAndNeverWritten) {
    platform::testing::TempFolder dir;
    CMathTable computed;
    ASSERT_EQ(computed.Build(64, 48, dir.path() / "cr.dat"), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "cr.dat"));
    CMathTable marked;
    marked.Build(64, 48, "no such cache");
    marked.sin1024[0] = 77;  // a value no computation gives, to tell where the tables came from
    // Shows that the sign survives being split into two bytes.
    marked.angleTable[5] = -3;

    WriteCache(marked, dir.path() / "cr.dat", 0);
    CMathTable fromCache;
    ASSERT_EQ(fromCache.Build(64, 48, dir.path() / "cr.dat"), 0);
    EXPECT_EQ(fromCache.sin1024[0], 77);
    EXPECT_EQ(fromCache.angleTable, marked.angleTable);
    EXPECT_EQ(fromCache.cos1024, computed.cos1024);
    EXPECT_EQ(fromCache.thresholdTable, computed.thresholdTable);
    EXPECT_EQ(fromCache.sinTable, computed.sinTable);  // never cached

    // One byte short, the file still holds both marks whole. Getting computed values back shows
    // that Build drops the entire file instead of keeping what it could read.
    WriteCache(marked, dir.path() / "short.dat", 1);
    CMathTable fromShort;
    ASSERT_EQ(fromShort.Build(64, 48, dir.path() / "short.dat"), 0);
    EXPECT_EQ(fromShort.sin1024, computed.sin1024);
    EXPECT_EQ(fromShort.angleTable, computed.angleTable);
    EXPECT_EQ(fromShort.cos1024, computed.cos1024);
}

TEST(MathTable, BuildRefusesAnEmptyScreenAndFreeReleases) {
    CMathTable t;
    EXPECT_EQ(t.Build(0, 768), 1);
    EXPECT_FALSE(t.IsBuilt());
    ASSERT_EQ(t.Build(8, 4, "no such cache"), 0);
    EXPECT_EQ(t.angleTable.size(), 32u);
    t.Free();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_TRUE(t.angleTable.empty());
}

TEST(Vector3, StartsAtZeroAndNegates) {
    CVector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    CVector3 n = -CVector3(1, -2, 3);
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(n.y, 2.0f);
    EXPECT_EQ(n.z, -3.0f);
}

// Multiplies the row vector (x, y, z, 1) by m, whose row k, column c is m[4 * k + c]. The fixed 1
// lets the translation take part.
std::array<float, 4> Transform(const CMatrix4& m, float x, float y, float z) {
    std::array<float, 4> out{};
    const float v[4] = {x, y, z, 1};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k)
            out[c] += v[k] * m.m[4 * k + c];
    }
    return out;
}

TEST(Matrix4, MultiplyIsRowByColumnAndMayAlias) {
    CMatrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    CMatrix4 b(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);  // swaps x and y, doubles z
    CMatrix4 out;
    CMatrix4::Multiply(out, a, b);
    EXPECT_EQ(out.m[0], 2.0f);  // row 0 . column 0 = a[0][1]
    EXPECT_EQ(out.m[1], 1.0f);
    EXPECT_EQ(out.m[2], 6.0f);
    EXPECT_EQ(out.m[15], 16.0f);
    // The destination is also the left operand. Storing each result at once would spoil a row
    // whose old values the later columns still need.
    CMatrix4::Multiply(a, a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m[i], out.m[i]) << i;
}

TEST(Matrix4, TranslateThenRotateMovesPointsAsRowVectors) {
    CMatrix4 m;
    // The expected sums hold only if a default matrix is the identity.
    m.Translate(CVector3(10, 20, 30));
    auto p = Transform(m, 1, 2, 3);
    EXPECT_EQ(p[0], 11.0f);
    EXPECT_EQ(p[1], 22.0f);
    EXPECT_EQ(p[2], 33.0f);

    CMatrix4 unchanged(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    CMatrix4 copy = unchanged;
    unchanged.Rotate(0, 0, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(unchanged.m[i], copy.m[i]) << i;

    // A quarter turn about z takes x to y under v x M (sin at m1).
    CMatrix4 r;
    r.Rotate(0, 0, 1.5707963f);
    // (1, 0, 0) picks out row 0, so p[1] is m[1], the sine.
    p = Transform(r, 1, 0, 0);
    EXPECT_NEAR(p[0], 0.0f, 1e-3);
    EXPECT_NEAR(p[1], 1.0f, 1e-3);

    // Negative angles wrap through the table: -pi/2 about x takes y to -z.
    CMatrix4 back;
    back.Rotate(CVector3(-1.5707963f, 0, 0));
    p = Transform(back, 0, 1, 0);
    EXPECT_NEAR(p[2], -1.0f, 1e-3);
    EXPECT_NEAR(p[1], 0.0f, 1e-3);
}

}  // namespace
