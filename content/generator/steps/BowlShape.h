// The mixing bowl's inside, shared by every bowl variant and by what sits in the bowl (water,
// flour heap, mixing surface), so each fits whichever bowl the shop puts in use.
#pragma once

#include <cmath>

namespace knead::content::bowl {

inline constexpr float kRimRadius = 0.25f;  // outside radius at the rim: the bowl is 0.5 across
inline constexpr float kHeight = 0.2f;      // rim height above the bowl's base (its origin)
inline constexpr float kWall = 0.014f;
inline constexpr float kFloorY = 0.022f;  // the inside floor
inline constexpr float kInnerBaseRadius = 0.07f;
inline constexpr float kInnerRimRadius = kRimRadius - kWall;

// Radius of the inside at height y (kFloorY..kHeight): a quarter ellipse from the flat floor
// out to the vertical rim.
inline float InnerRadius(float y) {
    float t = (y - kFloorY) / (kHeight - kFloorY);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return kInnerBaseRadius +
           (kInnerRimRadius - kInnerBaseRadius) * std::sqrt(1.0f - (1.0f - t) * (1.0f - t));
}

// Height of the inside surface at radius r (the inverse of InnerRadius): the floor out to
// kInnerBaseRadius, then up the wall.
inline float InnerHeight(float r) {
    if (r <= kInnerBaseRadius) return kFloorY;
    float k = (r - kInnerBaseRadius) / (kInnerRimRadius - kInnerBaseRadius);
    k = k > 1 ? 1 : k;
    return kFloorY + (kHeight - kFloorY) * (1.0f - std::sqrt(1.0f - k * k));
}

}  // namespace knead::content::bowl
