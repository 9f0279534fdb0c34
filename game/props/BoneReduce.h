// One pass of the bone-shrinking routine shared by the dough bodies and the water mass.
#pragma once

#include <vector>

#include "engine/scene/Object.h"

namespace knead {

class RigidBody;

// Shrinks each listed bone by 0.7 × step per axis; a bone at scale x 0.01 or less is set to
// scale zero at local position zero. True when every bone has been listed and none shrank in
// this pass, which is when the routine may end.
bool ReduceBonesPass(const std::vector<Ref<RigidBody>>& bones, const std::vector<int>& indexes,
                     float step);

}  // namespace knead
