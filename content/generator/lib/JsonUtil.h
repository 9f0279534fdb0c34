// Small helpers for tidy, stable JSON numbers and vectors in content files.
#pragma once

#include <cmath>

#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead::content {

// A float rounded to `decimals` places, so files read 0.1 rather than 0.10000000149011612.
inline double Tidy(float v, int decimals = 5) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(static_cast<double>(v) * scale) / scale;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

inline Json ToJson(Vec2 v) {
    return Json::array({Tidy(v.x), Tidy(v.y)});
}
inline Json ToJson(Vec3 v) {
    return Json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)});
}
inline Json ToJson(const Quat& q) {
    return Json::array({Tidy(q.x, 6), Tidy(q.y, 6), Tidy(q.z, 6), Tidy(q.w, 6)});
}
inline Json ToJson(Color c) {
    return Json::array({Tidy(c.r, 4), Tidy(c.g, 4), Tidy(c.b, 4), Tidy(c.a, 4)});
}

}  // namespace knead::content
