// Curve evaluation: a binary search for the segment, then its interpolation.
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace knead {

// Turns a time into the values of a keyed curve and estimates smooth slopes for its keys. Evaluate
// holds the end values outside the keyed range; inside it, the earlier of the two surrounding keys
// decides how they are blended. The one-number overload takes the same path through a local
// buffer, and AutoTangent reads the neighbouring keys without changing them. Keys must be sorted
// by time, because the binary search relies on it.
void AnimationCurve::Evaluate(float time, float* out) const {
    const int n = static_cast<int>(keys.size());
    const int dims = dimensions;
    if (n == 0) {
        for (int d = 0; d < dims; ++d) out[d] = 0;
        return;
    }
    // A NaN time compares false everywhere; hold the first key rather than read past the ends.
    if (n == 1 || !(time > keys.front().time)) {
        for (int d = 0; d < dims; ++d) out[d] = keys.front().value[d];
        return;
    }
    if (time >= keys.back().time) {
        for (int d = 0; d < dims; ++d) out[d] = keys.back().value[d];
        return;
    }
    // First key after `time`; the one before it starts a segment of non-zero length.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float span = k1.time - k0.time;
    const float s = (time - k0.time) / span;
    switch (k0.interpolation) {
        case Interpolation::Constant:
            for (int d = 0; d < dims; ++d) out[d] = k0.value[d];
            break;
        case Interpolation::Linear:
            for (int d = 0; d < dims; ++d) out[d] = k0.value[d] + (k1.value[d] - k0.value[d]) * s;
            break;
        case Interpolation::Cubic: {
            const float s2 = s * s, s3 = s2 * s;
            const float h00 = 2 * s3 - 3 * s2 + 1;
            const float h10 = s3 - 2 * s2 + s;
            const float h01 = -2 * s3 + 3 * s2;
            const float h11 = s3 - s2;
            // Tangents are slopes per second while s runs from 0 to 1, so span rescales them: a
            // slope of 3 over a 0.5 second segment counts as 1.5.
            for (int d = 0; d < dims; ++d)
                out[d] = h00 * k0.value[d] + h10 * span * k0.outTangent[d] + h01 * k1.value[d] +
                         h11 * span * k1.inTangent[d];
            break;
        }
    }
}

float AnimationCurve::Evaluate(float time) const {
    float v[4];
    Evaluate(time, v);
    return v[0];
}

void AnimationCurve::AutoTangent(int key, float* out) const {
    const int n = static_cast<int>(keys.size());
    for (int d = 0; d < dimensions; ++d) out[d] = 0;
    // An index outside the keys leaves here as well, with the zeros already written.
    if (key <= 0 || key >= n - 1) return;
    const Keyframe& a = keys[key - 1];
    const Keyframe& b = keys[key + 1];
    const float span = b.time - a.time;
    if (span <= 0) return;
    // Neighbours at 1 s and 3 s with values 2 and 8 give a slope of 3, whatever the key's own
    // value is.
    for (int d = 0; d < dimensions; ++d) out[d] = (b.value[d] - a.value[d]) / span;
}

}  // namespace knead
