// The three flour-box slots beside the bowl and the pose a box takes to pour over it, shared by
// the flour-box animator's clips and the kitchen that holds the slots.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "lib/MeshRegistry.h"
#include "scenes/KitchenBuilder.h"

namespace knead::content::flourboxes {

inline constexpr int kSlots = 3;
// The flour buttons name their boxes by these keys; the animator's triggers are
// "AddFlour_" + key and "Back".
inline std::string SlotKey(int i) { return "BOX_" + std::to_string(i + 1); }
inline std::string SlotName(int i) { return "Box_" + std::to_string(i + 1); }

// Back left of the bowl, each turned a little as if set down by hand (scene space).
inline Vec3 SlotPosition(int i) {
    const float x[kSlots] = {-0.47f, -0.27f, -0.07f};
    const float dz[kSlots] = {0.56f, 0.74f, 0.6f};
    Vec3 bowl = KitchenBuilder::BowlPosition();
    float rest = KitchenBuilder::kCounterTop - MeshRegistry::Get("flour_box_wheat").boundsMin.y;
    return {x[i], rest, bowl.z + dz[i]};
}
inline Vec3 SlotEuler(int i) {
    const float yaw[kSlots] = {10.0f, -6.0f, 14.0f};
    return {0, yaw[i], 0};
}

// Tipped toward the bowl from its left, the opening just over the rim's middle.
inline Vec3 PourPosition() { return KitchenBuilder::BowlPosition() + Vec3{-0.32f, 0.38f, 0.0f}; }
inline Vec3 PourEuler() { return {0, 0, -110.0f}; }

}  // namespace knead::content::flourboxes
