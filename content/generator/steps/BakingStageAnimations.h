// The animators of stages 5 and 6: the dough carried into the stove and on to the slicing board,
// the knife's approach to the loaf and its final pose, and the knife's sawing loop.
#pragma once

#include <string>

#include "engine/base/Math.h"

namespace knead::content {

class ContentContext;

namespace bakinganim {

struct Pose {
    Vec3 position;
    Quat rotation = Quat::Identity();
};

// animator_BakingStage, on the stove: "ToStove" plays when the animator is enabled (the carrier
// at `carrier` below the stove goes from `board` up and into `oven`, the oven's door at `door`,
// closed at rest, swinging open down toward the front before the dough reaches it and shut
// behind it); "MoveToSlicingTable" brings the carrier back to `board` and fires OnBreadFall on
// landing. Poses in the stove's space; an empty `door` swings none.
std::string WriteBakingStage(ContentContext& ctx, const std::string& carrier, const std::string& door, const Pose& board,
                             const Pose& oven);

// animator_SliceStage, on the slicing rig: "Rest" by default, "KnifeMoveToBread" lifts the knife
// rig at `rig` from `rest` to `over` the loaf, "Final" holds it there for the last view.
std::string WriteSliceStage(ContentContext& ctx, const std::string& rig, const Pose& rest, const Pose& over);

// The knife's own animator: the blade at `blade` strokes back and forth along its length.
std::string WriteKnifeSaw(ContentContext& ctx, const std::string& blade);

}  // namespace bakinganim
}  // namespace knead::content
