// Smooth value noise that repeats every `periodX` x `periodY` lattice cells, for tileable textures.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace knead::content {

class NoiseField {
  public:
    NoiseField(uint64_t seed, int period) : NoiseField(seed, period, period) {}
    NoiseField(uint64_t seed, int periodX, int periodY);
    // 0..1, smooth, repeating every periodX units in x and periodY in y.
    float At(float x, float y) const;
    // Sum of octaves (each twice the frequency, half the weight), 0..1.
    float Fbm(float x, float y, int octaves) const;

  private:
    float Lattice(int x, int y) const;
    int px_, py_;
    std::vector<float> values_;
};

}  // namespace knead::content
