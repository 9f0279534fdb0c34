// A colour gradient: keys of (time 0..1, colour with alpha), interpolated linearly.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/base/Math.h"

namespace knead {

struct GradientKey {
    float time = 0;
    Color color;
    void Reflect(Fields& f) { f("time", time)("color", color); }
};

class Gradient {
  public:
    Gradient() = default;
    Gradient(std::initializer_list<GradientKey> k);

    // Before the first key its colour, after the last its colour; no keys: white.
    Color Evaluate(float t) const;
    void SetKeys(std::vector<GradientKey> k);
    const std::vector<GradientKey>& Keys() const { return keys_; }

    void Reflect(Fields& f);

  private:
    std::vector<GradientKey> keys_;  // sorted by time
};

}  // namespace knead
