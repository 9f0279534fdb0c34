// A keyframed curve of one to four numbers, with stepped, linear or cubic (Hermite) segments.
#pragma once

#include <cstdint>
#include <vector>

namespace knead {

enum class Interpolation : uint8_t {
    Constant,  // holds the key's value until the next key
    Linear,
    Cubic,  // Hermite with the keys' tangents (value per second)
};

struct Keyframe {
    float time = 0;
    float value[4] = {};
    float inTangent[4] = {};                              // slope arriving at this key
    float outTangent[4] = {};                             // slope leaving this key
    Interpolation interpolation = Interpolation::Linear;  // of the segment toward the next key
};

class AnimationCurve {
public:
    int dimensions = 1;
    std::vector<Keyframe> keys;  // by time, never decreasing

    // Writes `dimensions` numbers; before the first key and after the last the curve holds.
    void Evaluate(float time, float* out) const;
    float Evaluate(float time) const;
    float StartTime() const { return keys.empty() ? 0.0f : keys.front().time; }
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    // The automatic slope at a key: the one through its neighbours, flat at the first and last
    // key (so a two-key smooth curve eases in and out).
    void AutoTangent(int key, float* out) const;
};

}  // namespace knead
