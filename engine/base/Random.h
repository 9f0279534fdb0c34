// The shared random generator: seedable, and the same sequence on every platform and library.
#pragma once

#include <cstdint>

namespace knead {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Integer in [0, n); 0 when n <= 0.
    static int Below(int n);
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    static float Value();
    static uint64_t NextBits();
};

// A private generator with the same algorithm, for code that must not disturb the shared one.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 1) { SetSeed(seed); }
    void SetSeed(uint64_t seed);
    uint64_t Next();
    int Below(int n);
    float Value();
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

private:
    uint64_t s_[4] = {};
};

}  // namespace knead
