#pragma once
// The pseudo-random sequence the game was tuned with: the common C runtime's linear
// congruential generator, values 0..32767. Shuffles and particle effects depend on that range.

#include <cstdint>

namespace platform {

class Random {
public:
    static constexpr int kMax = 0x7FFF;

    void Seed(uint32_t seed) { state_ = seed; }
    // The next value, 0..kMax.
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;  // an unseeded generator starts as if seeded with 1
};

// The process-wide generator, for code that used the runtime's one global sequence. Main thread
// only.
Random& GlobalRandom();

}  // namespace platform
