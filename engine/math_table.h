#pragma once
// Lookup tables computed once for the logical screen size, so that transitions, rotating blits
// and the snow effect's 3D rotations do no trigonometry per pixel and per frame.
//
// The level tables hold one signed 16-bit value per screen pixel, row by row (index y * w + x):
// angle and distance around the screen centre and around the top centre, and a radius level
// around the centre for the ripple. A cache file, "cr.dat", may supply the integer tables
// instead of computing them; the program only ever reads it.

#include <cstdint>
#include <filesystem>
#include <vector>

class CMathTable {
public:
    static constexpr int kSin1024Count = 1024;
    static constexpr int kThresholdCount = 1 << 20;
    // 4096 steps a turn plus a quarter turn, so that entry i + 1024 is the cosine of entry i.
    static constexpr int kSinTableCount = 5120;

    CMathTable() = default;
    virtual ~CMathTable() { Free(); }
    CMathTable(const CMathTable&) = delete;
    CMathTable& operator=(const CMathTable&) = delete;

    // Allocates and fills every table for a w x h screen, taking the integer tables from
    // `cacheFile` when it holds all of them, else computing them. Returns 0; 1 when w or h is
    // not positive (nothing built).
    int Build(int w, int h, const std::filesystem::path& cacheFile = "cr.dat");
    void Free();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsBuilt() const { return !sin1024.empty(); }

    // Per pixel, in the order the system keeps them.
    std::vector<int16_t> angleTable;           // angle level around the screen centre
    std::vector<int16_t> distanceTable;        // distance from the centre, modulo 1024
    std::vector<int16_t> topAngleTable;        // angle level around the top centre
    std::vector<int16_t> topDistanceTable;     // distance from the top centre, modulo 1024
    std::vector<int16_t> rippleTable;          // radius level around the centre
    std::vector<int16_t> rippleDistanceTable;  // distance from the centre, modulo 1024
    std::vector<int16_t> sin1024;              // 1024 * sin of a 1024-step angle, truncated
    std::vector<int16_t> cos1024;              // 1024 * cos of a 1024-step angle, truncated
    std::vector<uint8_t> thresholdTable;       // level-to-alpha threshold, read with stride 1024
    std::vector<uint8_t> ditherTable;          // tiled 4 x 4 ordered-dither pattern, per pixel
    std::vector<float> sinTable;               // sine over 4096 steps a turn

private:
    void Alloc(int w, int h);
    bool ReadCache(const std::filesystem::path& cacheFile);
    void ComputeThresholdAndDither();
    void ComputeLevels();
    void ComputeSineCosine1024();

    int width_ = 0;
    int height_ = 0;
};

// The float sine table (4096 steps a turn, pi taken as 3.141592, 5120 entries); the same values
// CMathTable::Build stores in sinTable, available before any Build.
const std::vector<float>& FloatSineTable();

// The engine's effect tables, one of its static objects.
CMathTable& g_MathTable();
