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
// The root of every flour box template, and so of the copy the flour button places in a slot.
inline constexpr const char* kBoxName = "FlourBox";
inline std::string BoxModelPath(int i) { return SlotName(i) + "/" + kBoxName + "/Model"; }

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

// Where a box pours: it arrives from the bowl's left leaning well over it (60 degrees), and the
// flour control's quarter turn about the box's own x axis (its pitch) then points the opening
// 60 degrees down into the bowl from a little left of the middle, so the stream lands in the
// middle. The pose's up is the box's up on arrival and its forward the way the opening faces
// once tipped.
inline Quat PourRotation() {
    const Vec3 tipped{0.5f, -0.866f, 0};
    const Vec3 leaning{0.866f, 0.5f, 0};
    return LookRotation(tipped, leaning);
}
inline Vec3 PourPosition() {
    const float opening = MeshRegistry::Get("flour_box_wheat").Point("opening").y;
    const Vec3 tipped = PourRotation() * Vec3{0, 0, 1};
    // The opening 32 cm above the bowl's base (its rim is at 20 cm) once tipped.
    return KitchenBuilder::BowlPosition() + Vec3{-0.1f, 0.32f, 0} - tipped * opening;
}

}  // namespace knead::content::flourboxes
