#pragma once
// The level at which a steady tone was heard in the mixed output, for the sound tests of the
// scene.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace scene_test {

// The level of the last `frames` stereo frames of `out` on one side (0 left, 1 right), relative
// to a sine of peak `amplitude` at full volume, in hundredths of a decibel (the mean rectified
// value of a sine is 2/pi of its peak); -10000 when nothing was heard. `frames` should hold
// whole periods of the tone.
inline int HeardLevel(const std::vector<int16_t>& out, int side, double amplitude,
                      size_t frames = 4410) {
    EXPECT_GE(out.size(), frames * 2);
    if (out.size() < frames * 2)
        return 0;
    double sum = 0;
    for (size_t i = out.size() - frames * 2; i < out.size(); i += 2)
        sum += std::abs(out[i + side]);
    const double mean = sum / static_cast<double>(frames);
    if (mean < 0.5)
        return -10000;
    return static_cast<int>(std::lround(2000 * std::log10(mean / (amplitude * 2 / M_PI))));
}

}  // namespace scene_test
