// Gradient evaluation.
#include "engine/render/Gradient.h"

#include <algorithm>

namespace knead {

// Keeps colour keys sorted by time and blends the two keys around a given time. Evaluate depends
// on that order, so the constructor, and Reflect after a read, pass their keys through SetKeys.
Gradient::Gradient(std::initializer_list<GradientKey> k) {
    SetKeys(std::vector<GradientKey>(k));
}

void Gradient::SetKeys(std::vector<GradientKey> k) {
    keys_ = std::move(k);
    // Stable, so keys that share a time keep their given order and make a hard step between their
    // colours.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
    if (keys_.empty()) return Color::White();
    if (t <= keys_.front().time) return keys_.front().color;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const GradientKey& b = keys_[i];
        if (t <= b.time) {
            const GradientKey& a = keys_[i - 1];
            float span = b.time - a.time;
            return span > 0 ? Lerp(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return keys_.back().color;
}

void Gradient::Reflect(Fields& f) {
    f("keys", keys_);
    if (f.GetMode() == Fields::Mode::Read) SetKeys(std::move(keys_));
}

}  // namespace knead
